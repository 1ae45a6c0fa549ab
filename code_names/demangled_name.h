// A C++ symbol's name as a person reads it.
#pragma once

#include <string>

namespace quillmark::code_names {

// The name `mangled` stands for ("ns::f(int)"); `mangled` itself when it is
// no C++ symbol.
std::string demangledName(const std::string& mangled);

}  // namespace quillmark::code_names
