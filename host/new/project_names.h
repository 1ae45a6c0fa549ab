// Which names `new` takes for a project: one that makes its plugin class,
// CMake targets and files, so only a name under which the written project
// builds, tests and validates as it is.
#pragma once

#include <string>
#include <string_view>

namespace quillmark::host {

// The names allowed, as `new` tells a user whose name it refuses.
extern const std::string_view kAllowedNames;

// Empty when `name` can name a project; otherwise why not, as words that
// follow it ("is empty", "is a name the kit's headers use", ...).
std::string nameProblem(const std::string& name);

}  // namespace quillmark::host
