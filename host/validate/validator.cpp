#include "validator.h"

#include <exception>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "checks.h"
#include "child_process.h"
#include "progress_line.h"
#include "report.h"
#include "standard_output.h"

namespace quillmark::host {

namespace {

// The check's body run here: the failure message, or empty when it passes.
// Exceptions of any kind are failures; a crash ends the process.
std::string failureOf(const Check& check, const ValidateOptions& options) {
  try {
    check.run(options.plugin, options.seed);
    return "";
  } catch (const std::exception& error) {
    const std::string text = error.what();
    return text.empty() ? "failed" : text;
  } catch (...) {
    return "a non-standard exception reached the host";
  }
}

CheckResult runHere(const Check& check, const ValidateOptions& options) {
  const std::string failure = failureOf(check, options);
  return {std::string(check.name), failure.empty() ? Outcome::Passed : Outcome::Failed, failure,
          ""};
}

// The child's side: the check run in it, and its report in the one form
// every platform's child gives.
ChildTask childTask(const Check& check, const ValidateOptions& options) {
  ChildTask task;
  task.body = [&check, &options] {
    const CheckResult result = runHere(check, options);
    std::ostringstream report;
    writeJsonReport(report, options.plugin, options.seed, {result});
    return ChildTask::Report{report.str(), result.outcome == Outcome::Passed ? 0 : 1};
  };
  task.commandLine = checkCommandLine(thisProgram(), options, check.name) + " --in-process --json";
  return task;
}

// The program's path as a shell word: as it is when nothing in it needs
// quoting, which is the usual case and reads best.
std::string programWord(const std::string& path) {
#if defined(_WIN32)
  constexpr std::string_view kPlainMarks = "/\\._-+:";
#else
  constexpr std::string_view kPlainMarks = "/._-+:";
#endif
  for (char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       kPlainMarks.find(c) != std::string_view::npos;
    if (!plain) return commandLineWord(path);
  }
  return path;
}

}  // namespace

bool isCheckName(std::string_view name) { return checkNamed(name) != nullptr; }

std::string checkCommandLine(const std::string& program, const ValidateOptions& options,
                             std::string_view check) {
  return programWord(program) + " validate --plugin " + commandLineWord(options.plugin) +
         " --seed " + std::to_string(options.seed) + " --check " + std::string(check);
}

int validate(const ValidateOptions& options) {
  std::vector<const Check*> chosen;
  for (const Check& check : allChecks()) {
    if (options.only.empty() || options.only == check.name) chosen.push_back(&check);
  }
  if (options.inProcess) endProcessOnCrash();
  std::ostream& out = takeStandardOutput();
  ProgressLine progress;
  std::vector<CheckResult> results;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    const Check& check = *chosen[i];
    progress.show("[" + std::to_string(i + 1) + "/" + std::to_string(chosen.size()) + "] " +
                  std::string(check.name) + "...");
    CheckResult result =
        options.inProcess
            ? runHere(check, options)
            : judgeChild(check.name,
                         runInChild(childTask(check, options), options.timeLimitSeconds),
                         options.timeLimitSeconds);
    if (result.outcome != Outcome::Passed)
      result.reproduce = checkCommandLine(options.program, options, check.name);
    progress.clear();
    if (!options.json) {
      writeResultLines(out, result);
      out << std::flush;
    }
    results.push_back(std::move(result));
  }
  if (options.json) {
    writeJsonReport(out, options.plugin, options.seed, results);
  } else {
    writeCountLine(out, results);
  }
  finishStandardOutput();
  for (const CheckResult& result : results) {
    if (result.outcome != Outcome::Passed) return 1;
  }
  return 0;
}

}  // namespace quillmark::host
