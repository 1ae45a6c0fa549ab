// `validate` on the program's command line: its options, and running it.
#pragma once

#include <string>

#include "host/command_line/command_line.h"

namespace quillmark::host {

// Adds `validate` to the program's commands; `programPath` is how a check's
// reproducing command line names this program.
Command addValidateCommand(CLI::App& program, std::string programPath);

}  // namespace quillmark::host
