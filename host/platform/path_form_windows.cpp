// Windows takes "/" and "\" alike, and a path from the root of the current
// drive; what it prints, and a person copies, is the drive and backslashes.
// Done on the bytes, so that no code page conversion touches the name.
#include <windows.h>
//

#include <algorithm>

#include "host/platform/path_form.h"

namespace quillmark::host::platform {

std::string systemPath(const std::string& path) {
  std::string form = path;
  std::replace(form.begin(), form.end(), '/', '\\');
  // "\x" but not "\\server" (a share) nor "\\?\" (a long path): the current
  // drive's root.
  if (form.size() > 1 && form[0] == '\\' && form[1] != '\\') {
    char folder[MAX_PATH];
    const DWORD length = GetCurrentDirectoryA(MAX_PATH, folder);
    if (length >= 2 && length < MAX_PATH && folder[1] == ':') form = std::string(folder, 2) + form;
  }
  return form;
}

}  // namespace quillmark::host::platform
