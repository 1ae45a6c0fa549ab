// What a PE module file (a DLL or program that mingw-w64 built) says of the
// code at an offset in its loaded image: the function by its COFF symbol
// table, the source line by the DWARF line table in its sections. Read from
// the file's bytes, for the Windows build's code_location, and compiled in
// every build, so that the reader is tested against hostile files natively
// too.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "code_names/dwarf_lines.h"

namespace quillmark::code_names {

struct PeCodeName {
  std::uint64_t imageBase = 0;     // where the file asks to be loaded: debug information and
                                   // addr2line count addresses from it
  std::string function;            // the symbol as the table has it (mangled); empty where none
  std::optional<SourceLine> line;  // where the module has a line table that covers the code
};

// The code `offset` bytes into the image that the PE file `image` (its bytes)
// loads as; none when `image` is no PE file this can read. A symbol table or
// line table that cannot be read leaves its part empty.
std::optional<PeCodeName> peCodeName(std::string_view image, std::uint64_t offset);

// The same of the file at `path`, read whole (none for a file too large to
// be a module, or unreadable).
std::optional<PeCodeName> peCodeNameInFile(const std::filesystem::path& path, std::uint64_t offset);

}  // namespace quillmark::code_names
