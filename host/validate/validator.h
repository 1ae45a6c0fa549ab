// quillmark-host validate: runs each check of a plugin module in a child
// process of its own and reports one line per check.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::host {

struct ValidateOptions {
  std::string program;  // how to name this program in a reproducing command line
  std::string plugin;
  std::uint64_t seed = 1;
  bool json = false;
  std::string only;               // one check by name, or all when empty
  std::vector<std::string> skip;  // checks left out, by name
  // Where a failing scene and its pictures are written; empty: a folder of
  // this run's own in the system's temporary folder, made only when a
  // failure is written.
  std::string failureFolder;
  unsigned timeLimitSeconds = 60;  // per check
  // Runs the checks in this process, without the time limit: for a debugger
  // or memory checker, and how a Windows child runs its one check.
  bool inProcess = false;
  // Put before the JSON report: how a Windows child proves its report is
  // its own (report.h). Empty: none.
  std::string reportToken;
};

// The command line that runs one check alone, with `program` as the program:
// what a failed check's report shows, and how a Windows child is started.
std::string checkCommandLine(const std::string& program, const ValidateOptions& options,
                             std::string_view check);

// The token a Windows child is given on standard input, up to its line's end:
// read before the module is loaded, so that nothing is left for it to read.
std::string readReportToken();

// Runs the checks; returns the exit status: 0 when all pass, 1 otherwise.
int validate(const ValidateOptions& options);

}  // namespace quillmark::host
