#include "validator.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "check_process.h"
#include "report_output.h"
#include "validator_checks.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace quillmark::host {

namespace {

struct Check {
  const char* name;
  CheckBody run;
};

constexpr Check kChecks[] = {
    {"descriptor", &checkDescriptor},  {"create-delete", &checkCreateDelete},
    {"load-unload", &checkLoadUnload}, {"faults", &checkFaults},
    {"scenes", &checkScenes},
};

CheckResult runInProcess(const Check& check, const ValidateOptions& options) {
  CheckResult result{check.name, Outcome::Failed, runCheckHere(check.run, options)};
  if (result.message.empty()) result.outcome = Outcome::Passed;
  return result;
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

std::string reproduceLine(const ValidateOptions& options, const std::string& check) {
  return programWord(options.program) + " validate --plugin " + commandLineWord(options.plugin) +
         " --seed " + std::to_string(options.seed) + " --check " + check;
}

bool onTerminal() {
#if defined(_WIN32)
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

// On a terminal, a line on standard error naming the check that runs, rubbed
// out before its result is printed. Plain carriage returns and spaces, which
// every console understands.
class ProgressLine {
 public:
  ProgressLine() : shown_(onTerminal()) {}
  void show(std::size_t number, std::size_t count, const char* name) {
    if (!shown_) return;
    clear();
    text_ = "[" + std::to_string(number) + "/" + std::to_string(count) + "] " + name + "...";
    std::cerr << '\r' << text_ << std::flush;
  }
  void clear() {
    if (!shown_ || text_.empty()) return;
    std::cerr << '\r' << std::string(text_.size(), ' ') << '\r' << std::flush;
    text_.clear();
  }

 private:
  bool shown_;
  std::string text_;
};

}  // namespace

const char* outcomeText(Outcome outcome) {
  switch (outcome) {
    case Outcome::Passed:
      return "passed";
    case Outcome::Failed:
      return "failed";
    case Outcome::Crashed:
      return "crashed";
    case Outcome::TimedOut:
      return "timed out";
  }
  return "?";
}

std::string runCheckHere(CheckBody body, const ValidateOptions& options) {
  try {
    body(options.plugin, options.seed);
    return "";
  } catch (const std::exception& error) {
    const std::string text = error.what();
    return text.empty() ? "failed" : text;
  } catch (...) {
    return "a non-standard exception reached the host";
  }
}

bool isCheckName(std::string_view name) {
  for (const Check& check : kChecks) {
    if (name == check.name) return true;
  }
  return false;
}

int validate(const ValidateOptions& options) {
  std::vector<const Check*> chosen;
  for (const Check& check : kChecks) {
    if (options.only.empty() || options.only == check.name) chosen.push_back(&check);
  }
  if (options.inProcess) endProcessOnCrash();
  std::ostream& out = takeStandardOutputForReport();
  ProgressLine progress;
  std::vector<CheckResult> results;
  int passed = 0;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    progress.show(i + 1, chosen.size(), chosen[i]->name);
    results.push_back(options.inProcess
                          ? runInProcess(*chosen[i], options)
                          : runCheckInChild(chosen[i]->name, chosen[i]->run, options));
    progress.clear();
    const CheckResult& result = results.back();
    if (result.outcome == Outcome::Passed) ++passed;
    if (!options.json) {
      out << result.name << ": " << outcomeText(result.outcome);
      if (!result.message.empty()) out << ": " << result.message;
      out << "\n";
      if (result.outcome != Outcome::Passed) {
        out << "  reproduce: " << reproduceLine(options, result.name) << "\n";
      }
      out << std::flush;
    }
  }
  const int failed = static_cast<int>(results.size()) - passed;
  if (options.json) {
    nlohmann::json report;
    report["plugin"] = options.plugin;
    report["seed"] = options.seed;
    report["checks"] = nlohmann::json::array();
    for (const CheckResult& result : results) {
      nlohmann::json each;
      each["name"] = result.name;
      each["result"] = outcomeText(result.outcome);
      each["message"] = result.message;
      if (result.outcome != Outcome::Passed) {
        each["reproduce"] = reproduceLine(options, result.name);
      }
      report["checks"].push_back(each);
    }
    report["passed"] = passed;
    report["failed"] = failed;
    out << report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  } else {
    out << passed << " passed, " << failed << " failed\n";
  }
  out.flush();
  return failed == 0 ? 0 : 1;
}

}  // namespace quillmark::host
