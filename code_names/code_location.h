// Where in a module the code at an address is, named for a person: by the
// module's debug information, its symbol table, or its offset alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillmark::code_names {

// What the module's tables tell of the code at an address.
struct CodePlace {
  std::string module;        // the module's file
  std::uint64_t offset = 0;  // of the code in the module, from where it was loaded
  std::string function;      // demangled; empty where no table names it
  std::string file;          // the source file, where the module has a line table
  int line = 0;
  // Where the module has no table that names it (a stripped DLL): the
  // address addr2line wants for the unstripped build of the same module (it
  // counts from where the module asks to be loaded); 0 where there is none.
  std::uint64_t addr2lineAddress = 0;

  // Whether `file` is one of the plugin's project, named relative to it as
  // the kit compiles plugin code, rather than a toolchain's or the system's
  // (an absolute name).
  bool inProjectFile() const;
};

// Where the code at `address` is, for a return address the call before it;
// nothing for no address or one in no module. Code inlined from a system
// header (the C++ library's) is named by the function it was inlined into,
// on Linux.
std::optional<CodePlace> codePlace(const void* address);

// "FUNCTION (FILE:LINE)" where the module has debug information, "FUNCTION
// in MODULE" where it has a symbol table, "MODULE+0xOFFSET" otherwise (with
// the addr2line command that names it from the unstripped build, where
// there is one).
std::string placeText(const CodePlace& place);

// placeText of codePlace; empty for no place.
std::string codeLocation(const void* address);

}  // namespace quillmark::code_names
