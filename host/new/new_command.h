// quillmark-host new: writes a plugin project that builds, tests and
// validates as it is, from the template in template/.
#pragma once

#include <string>

#include "host/command_line/command_line.h"

namespace quillmark::host {

// Writes the project `name` into `folder`, which must not exist or be
// empty: the whole project or, when anything fails, nothing. Returns the
// exit status; throws OutputRefused for a folder it may not write, and
// OutputError when writing fails.
int newProject(const std::string& name, const std::string& folder);

// Adds `new` to the program's commands.
Command addNewCommand(CLI::App& program);

}  // namespace quillmark::host
