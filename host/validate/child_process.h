// Running one check in a child process of its own, so that a plugin that
// crashes or hangs is reported as such and the validator goes on. The
// platform's part only: start the child, wait for it within the time limit,
// stop it, and describe how it ended. What that means for the check is
// judged in one place for every platform (judgeChild).
#pragma once

#include <functional>
#include <string>

#include "host/validate/check_result.h"

namespace quillmark::host {

// What a child does, in the form each platform can start it in: POSIX forks
// and calls `body`, which returns the report text and the child's exit
// status; Windows, which cannot fork, starts `commandLine`, a run of this
// program that prints the same report.
struct ChildTask {
  struct Report {
    std::string text;
    int exitStatus;
  };
  std::function<Report()> body;
  std::string commandLine;
  std::string input;  // what the child started from commandLine reads on standard input
};

// Runs the task in a child process, allowing it `timeLimitSeconds`.
ChildEnd runInChild(const ChildTask& task, unsigned timeLimitSeconds);

// In a check's child that POSIX forked: hands `report` to the validator at
// once and ends the child with its status, for a check that cannot return
// (the module is ending the process). Anywhere else (the check runs in the
// process the validator started, or in the validator itself) it does
// nothing.
void endChildWithReport(const ChildTask::Report& report);

}  // namespace quillmark::host
