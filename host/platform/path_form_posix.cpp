// POSIX has one form of path.
#include "host/platform/path_form.h"

namespace quillmark::host::platform {

std::string systemPath(const std::string& path) { return path; }

}  // namespace quillmark::host::platform
