#include "host/validate/validator.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <iostream>
#include <locale>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/crash/module_exit.h"
#include "host/crash/thrown.h"
#include "host/module/module_loader.h"
#include "host/output/output_files.h"
#include "host/output/progress_line.h"
#include "host/output/standard_output.h"
#include "host/platform/descriptors.h"
#include "host/platform/path_form.h"
#include "host/platform/process.h"
#include "host/validate/checks.h"
#include "host/validate/child_process.h"
#include "host/validate/report.h"
#include "host/wrapper_names/wrapper_names.h"
#include "pluginsdk/host/wrapper_audit.h"
#include "text/command_line_word.h"

namespace quillmark::host {

namespace {

// The check run here, with the module opened for it as its row says and
// closed again before its result is made. Exceptions of any kind are
// failures, opening the module's included; a crash ends the process.
CheckResult runHere(const Check& check, const ValidateOptions& options) {
  CheckResult result{.name = std::string(check.name), .outcome = Outcome::Failed};
  // A call the game would crash on fails every check that made the plugin
  // draw, even one that looks at something else: the checks that audit
  // wrappers name it where it happened, this names it for the rest, once the
  // module is unloaded: by the sentence its session made as it ended, while
  // the plugin's function could still be named (keepMisusesNamed).
  const pluginsdk::host::WrapperAudit audit;
  try {
    {
      CheckContext context(check, options.plugin, options.seed, options.failureFolder);
      check.run(context);
    }
    result.outcome = Outcome::Passed;
    if (const auto misuse = audit.misuse()) {
      result.outcome = Outcome::Failed;
      result.message = misuseSentence(*misuse);
    }
  } catch (const CheckNotApplicable& reason) {
    result.outcome = Outcome::Skipped;
    result.message = reason.what();
  } catch (const ModuleRefused& refused) {
    result.message = refused.what();
    result.moduleRefused = true;
  } catch (const CheckFailed& failure) {
    result.message = failure.what();
    result.sceneFile = failure.sceneFile();
    result.pictures = failure.pictures();
    result.frame = failure.frame();
    result.runCannotShow = failure.runCannotShow();
  } catch (const std::exception& error) {
    result.message = error.what();
  } catch (...) {
    result.message = describeCurrentException() + " reached the host";
  }
  if (isFailure(result.outcome) && result.message.empty()) result.message = "failed";
  return result;
}

// A child's report of its one check, in the one form every platform's
// child gives: behind the token that proves it the child's own.
ChildTask::Report childReport(const CheckResult& result, const ValidateOptions& options,
                              const std::string& token) {
  std::ostringstream report;
  report.imbue(std::locale::classic());  // whatever global locale the module set
  report << tokenLine(token);
  writeJsonReport(report, options.plugin, options.seed, {result});
  return ChildTask::Report{report.str(), isFailure(result.outcome) ? 1 : 0};
}

// The child's side: the check run in it, and its report.
ChildTask childTask(const Check& check, const ValidateOptions& options, const std::string& token) {
  ChildTask task;
  task.body = [&check, &options, token] {
    return childReport(runHere(check, options), options, token);
  };
  task.commandLine = checkCommandLine(platform::programPath(), options, check.name) +
                     " --in-process --json --report-token-from-input --artifacts " +
                     text::commandLineWord(options.failureFolder);
  task.input = token + "\n";
  return task;
}

// The program's path as a shell word, in the system's one form of path: as
// it is when nothing in it needs quoting, which is the usual case and reads
// best. The platform's own folder separator is plain too.
std::string programWord(const std::string& given) {
  const std::string path = platform::systemPath(given);
  constexpr std::string_view kPlainMarks = "/._-+:";
  for (char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       kPlainMarks.find(c) != std::string_view::npos ||
                       c == std::filesystem::path::preferred_separator;
    if (!plain) return text::commandLineWord(path);
  }
  return path;
}

// A folder of this run's own for failing scenes: named by the process and the
// time, so that runs side by side or one after another keep theirs apart.
std::string defaultFailureFolder() {
  const long process = platform::processId();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  const std::string name =
      "quillmark-validate-" + std::to_string(seconds) + "-" + std::to_string(process);
  std::error_code error;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  return ((error ? std::filesystem::path("validate-failures") : temporary) / name).string();
}

// The command line that draws a failing scene with `run`, up to the frame
// that failed, as a picture.
std::string drawSceneCommandLine(const std::string& program, const std::string& plugin,
                                 const std::string& sceneFile, std::uint64_t frame) {
  std::string line = programWord(program) + " run --plugin " +
                     text::commandLineWord(platform::systemPath(plugin)) + " --scene " +
                     text::commandLineWord(sceneFile);
  if (frame > 0) line += " --frames " + std::to_string(frame);
  constexpr std::string_view kSceneEnding = ".scene.json";
  std::string picture = sceneFile;
  if (picture.ends_with(kSceneEnding)) picture.resize(picture.size() - kSceneEnding.size());
  line += " --png " + text::commandLineWord(picture + ".run.png");
  return line;
}

// The line that runs a failed check again, for a person: its paths in the
// form the program's own path is in (a child is started with the plugin as
// it was given, so that what it says of it reads as the user wrote it).
std::string reproduceLine(const ValidateOptions& options, std::string_view check) {
  ValidateOptions shown = options;
  shown.plugin = platform::systemPath(options.plugin);
  return checkCommandLine(options.program, shown, check);
}

}  // namespace

std::string checkCommandLine(const std::string& program, const ValidateOptions& options,
                             std::string_view check) {
  return programWord(program) + " validate --plugin " + text::commandLineWord(options.plugin) +
         " --seed " + std::to_string(options.seed) + " --check " + std::string(check);
}

std::string readReportToken() {
  std::string token;
  char next = 0;
  while (token.size() < 256 && platform::readDescriptor(0, &next, 1) == 1 && next != '\n')
    token += next;
  return token;
}

int validate(const ValidateOptions& given) {
  // A module that is missing or no module at all is bad input, like a bad
  // command line, not a check failing; telling it loads nothing.
  checkModuleFile(given.plugin);
  ValidateOptions options = given;
  if (options.failureFolder.empty()) options.failureFolder = defaultFailureFolder();
  // Found now rather than when a check fails, after a long run.
  checkOutputFolder(options.failureFolder);
  std::vector<const Check*> chosen;
  for (const Check& check : allChecks()) {
    const bool skipped =
        std::find(options.skip.begin(), options.skip.end(), check.name) != options.skip.end();
    if ((options.only.empty() || options.only == check.name) && !skipped) {
      chosen.push_back(&check);
    }
  }
  std::ostream& out = takeStandardOutput();
  ProgressLine progress;
  std::vector<CheckResult> results;
  // A failure's lines to run it again and to draw its scene; each result's
  // lines as it comes, or the JSON report once all have.
  const auto record = [&](CheckResult result) {
    if (isFailure(result.outcome)) {
      result.reproduce = reproduceLine(options, result.name);
      if (!result.sceneFile.empty() && result.runCannotShow.empty()) {
        result.drawScene =
            drawSceneCommandLine(options.program, options.plugin, result.sceneFile, result.frame);
      }
    }
    progress.clear();
    if (!options.json) {
      writeResultLines(out, result);
      out << std::flush;
    }
    results.push_back(std::move(result));
  };
  const auto finish = [&] {
    if (options.json) {
      if (!options.reportToken.empty()) out << tokenLine(options.reportToken);
      writeJsonReport(out, options.plugin, options.seed, results);
    } else {
      writeCountLine(out, results);
    }
    finishStandardOutput();
  };
  // A module that ends the process by calling exit while a check runs it
  // fails that check, naming where: its child hands the failure back; run
  // here, the report ends with it.
  const Check* running = nullptr;
  std::string token;  // the running check's child's
  setModuleExitEnding([&](const std::string& what) {
    if (running == nullptr) return;
    const CheckResult failed{
        .name = std::string(running->name), .outcome = Outcome::Failed, .message = what};
    endChildWithReport(childReport(failed, options, token));
    record(failed);
    finish();
    platform::endNow(1);
  });
  struct Forget {
    ~Forget() { setModuleExitEnding(nullptr); }
  } forget;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    const Check& check = *chosen[i];
    // Built from a std::string: GCC 12 warns falsely (-Wrestrict) of
    // "literal" + std::string at -O3.
    progress.show(std::string("[") + std::to_string(i + 1) + "/" + std::to_string(chosen.size()) +
                  "] " + std::string(check.name) + "...");
    running = &check;
    CheckResult result = [&] {
      if (options.inProcess) {
        // What the module left running is ended here, as a child's is by
        // the validator that started it: a check run in process by
        // validate's own child on Windows names it in its report.
        CheckResult here = runHere(check, options);
        failForProcessesLeft(here, platform::endDescendants());
        return here;
      }
      token = newReportToken();
      return judgeChild(check.name,
                        runInChild(childTask(check, options, token), options.timeLimitSeconds),
                        options.timeLimitSeconds, token);
    }();
    running = nullptr;
    // A module no check can open is refused once, as bad input, rather than
    // failing every check with the same line. A child that runs one check
    // in process (--in-process --json) hands the refusal back in its report.
    if (result.moduleRefused && !(options.inProcess && options.json)) {
      progress.clear();
      throw ModuleError(result.message);
    }
    record(std::move(result));
  }
  finish();
  for (const CheckResult& result : results) {
    if (isFailure(result.outcome)) return 1;
  }
  return 0;
}

}  // namespace quillmark::host
