/*
 * Adds the validate subcommand to a CLI11 app and turns its parsed options into ValidateOptions.
 * CLI11 writes each option into one ValidateCommandLine held by a shared pointer. The returned
 * Command's callback later runs its call operator, which parses the numbers with their ranges,
 * refuses a --skip naming the --check, reads the report token from standard input when asked, and
 * returns validate's result as the exit code.
 */
#include "host/validate/validate_command_line.h"

#include <limits>
#include <memory>
#include <vector>

#include "host/output/shown_name.h"
#include "host/validate/checks.h"
#include "host/validate/validator.h"

namespace quillmark::host {

namespace {

// 86400 seconds, the top of --time-limit's range.
constexpr std::uint64_t kLongestTimeLimit = 24 * 60 * 60;

// Refuses a name that is no check's.
CLI::Validator aCheckName() {
  return CLI::Validator(
      [](std::string& name) -> std::string {
        // CLI11 takes an empty string as valid and any other string as the error message.
        return checkNamed(name) != nullptr ? ""
                                           : "no check named " + shownName(name, Quotes::Always);
      },
      "", "a check's name");
}

// The options as typed, checked once the command line is parsed.
struct ValidateCommandLine {
  std::string programPath;
  PluginChoice plugin;
  // Seed and time limit are kept as text and parsed only in operator(): seed from 0 to the largest
  // uint64, time limit from 1 to kLongestTimeLimit.
  std::string seed = "1";
  std::string timeLimit = "60";
  std::string only;
  std::vector<std::string> skipped;
  std::string failureFolder;
  bool json = false;
  bool inProcess = false;
  bool tokenFromInput = false;

  int operator()() const {
    ValidateOptions options;
    options.program = programPath;
    options.plugin = plugin.path();
    options.seed = wholeNumber("--seed", seed, 0, std::numeric_limits<std::uint64_t>::max());
    options.timeLimitSeconds =
        static_cast<unsigned>(wholeNumber("--time-limit", timeLimit, 1, kLongestTimeLimit));
    options.json = json;
    options.only = only;
    options.skip = skipped;
    for (const std::string& name : skipped) {
      // A name given to both --skip and --check would leave no check chosen in validate, so it is
      // refused.
      if (name == only) throw UsageError("--skip: leaves out the one --check given");
    }
    options.failureFolder = failureFolder;
    options.inProcess = inProcess;
    // Set only on the command line validate builds for a check's child; the token is read from
    // standard input up to a newline.
    if (tokenFromInput) options.reportToken = readReportToken();
    return validate(options);
  }
};

}  // namespace

Command addValidateCommand(CLI::App& program, std::string programPath) {
  CLI::App* command = program.add_subcommand(
      "validate",
      "Checks the module's descriptor, lifecycle, fault handling and drawing, each check in a "
      "child process with a time limit; exits 0 when every check passes or is skipped, 1 "
      "otherwise.");
  command->footer("The checks:\n" + checkListText());
  // Shared so the bound fields outlive this function: CLI11 fills them while parsing, and the
  // returned callback reads them afterwards.
  const auto given = std::make_shared<ValidateCommandLine>();
  given->programPath = std::move(programPath);
  given->plugin.addTo(*command);
  command->add_option("--seed", given->seed, "Seed of the generated scenes")
      ->type_name("S")
      ->default_str("1");
  command->add_flag("--json", given->json, "Prints the report as one JSON object");
  command->add_option("--check", given->only, "Runs only this check")
      ->type_name("NAME")
      ->check(aCheckName());
  command->add_option("--skip", given->skipped, "Leaves this check out; may be given again")
      ->type_name("NAME")
      ->check(aCheckName());
  command
      ->add_option("--artifacts", given->failureFolder,
                   "Where a failing scene is written as a scene file (and pictures); by default "
                   "a new folder in the system's temporary folder")
      ->type_name("DIR")
      ->check(notAnOption());
  command
      ->add_option("--time-limit", given->timeLimit,
                   "Seconds each check may take, 1 to " + std::to_string(kLongestTimeLimit))
      ->type_name("SECONDS")
      ->default_str("60");
  command->add_flag("--in-process", given->inProcess,
                    "Runs the checks in this process (for a debugger): a crash or hang of "
                    "the module is then the validator's own");
  // How a Windows child is given its report's token (report.h); not for
  // people, so not in the help.
  command->add_flag("--report-token-from-input", given->tokenFromInput)->group("");
  // The callback holds its own copy of the shared pointer, keeping the options alive as long as
  // the Command.
  return {command, [given] { return (*given)(); }};
}

}  // namespace quillmark::host
