// The source line of an address by a module's DWARF line table
// (.debug_line, versions 2 to 5), read from the sections' bytes: for the
// Windows build, whose modules carry DWARF in their PE sections and for
// which no library reads it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillmark::code_names {

// The sections a line table needs; a missing one is empty.
struct DwarfLineSections {
  std::string_view line;     // .debug_line
  std::string_view lineStr;  // .debug_line_str (version 5's file and folder names)
  std::string_view str;      // .debug_str
};

struct SourceLine {
  std::string file;  // with its folder where the table gives one
  int line = 0;
};

// The line whose code holds `address` (as the line table counts addresses:
// for a PE module, the image base plus the offset); none where no table
// covers it or the tables cannot be read.
std::optional<SourceLine> dwarfSourceLine(const DwarfLineSections& sections, std::uint64_t address);

}  // namespace quillmark::code_names
