// A C++ symbol's name as a person reads it.
#pragma once

#include <string>

namespace quillmark::host::platform {

// The name `mangled` stands for ("ns::f(int)"); `mangled` itself when it is
// no C++ symbol.
std::string demangledName(const std::string& mangled);

}  // namespace quillmark::host::platform
