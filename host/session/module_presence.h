// Whether a module file is still mapped into this process, asked of the
// platform's loader without loading it. After the host closes a module this
// must be false: a module that stays behind keeps its code, its statics and
// whatever it registered alive, and the next load is not a fresh one.
#pragma once

#include <string>

namespace quillmark::host {

// True when the module file at `path` is loaded in this process, by this
// path or another that names the same file.
bool isModuleLoaded(const std::string& path);

}  // namespace quillmark::host
