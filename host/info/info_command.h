// quillmark-host info: prints a module's descriptor as one JSON object.
#pragma once

#include <string>

#include "host/command_line/command_line.h"

namespace quillmark::host {

// Loads the module without running it and prints its descriptor: apiBuild,
// each text (null where unset), typeFlags. Returns the exit status; bad input
// throws ModuleError.
int info(const std::string& plugin);

// Adds `info` to the program's commands.
Command addInfoCommand(CLI::App& program);

}  // namespace quillmark::host
