// A path in the one form this system's command lines write it, so that a
// line the host prints for a person to run again holds no mix of forms.
#pragma once

#include <string>

namespace quillmark::host::platform {

// `path` naming the same file in this system's own form: on POSIX as it is;
// on Windows with backslashes only, and with the current folder's drive put
// before a path that starts at a root without one (a Unix path handed to a
// program under Wine, which reads it on the drive it runs on).
std::string systemPath(const std::string& path);

}  // namespace quillmark::host::platform
