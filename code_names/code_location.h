// Where in a module the code at an address is, named for a person: by the
// module's debug information, its symbol table, or its offset alone.
#pragma once

#include <string>

namespace quillmark::code_names {

// Where the code at `address` is, for a person: "FUNCTION (FILE:LINE)" where
// the module has debug information, "FUNCTION in MODULE" where it has a
// symbol table, "MODULE+0xOFFSET" otherwise; empty for no address. For a
// return address: the call before it is named. Code inlined from a system
// header (the C++ library's) is named where it was inlined, on Linux.
std::string codeLocation(const void* address);

}  // namespace quillmark::code_names
