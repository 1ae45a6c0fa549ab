// The module quillmark-host runs when no --plugin is given: Quillmark's.
#pragma once

#include <string>

namespace quillmark::host {

// Found relative to the program's own file, so that a build tree or an
// installed kit can be moved: first where the kit installs the module
// (bin/../LIBDIR/quillmark-kit/), then where this build wrote it. When neither file
// exists, the kit's place, so that the error names where it was looked for.
std::string defaultPluginPath();

}  // namespace quillmark::host
