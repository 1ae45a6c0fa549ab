// `profile` on the program's command line: its options, and running it.
#pragma once

#include "host/command_line/command_line.h"

namespace quillmark::host {

// Adds `profile` to the program's commands.
Command addProfileCommand(CLI::App& program);

}  // namespace quillmark::host
