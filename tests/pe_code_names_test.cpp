// The module-file readers behind the Windows build's code names, on bytes
// made here: a line table written by hand, and files that are no module or
// lie about their sizes, which must name nothing rather than crash or hang.

#include "code_names/pe_code_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "code_names/dwarf_lines.h"

namespace quillmark::test {
namespace {

void putNumber(std::string& bytes, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
}

// A version 3 line table, as older compilers write it: folder "src", files
// "a.cpp" (in it) and "/abs/b.h"; rows 0x1000 a.cpp:10, 0x1008 a.cpp:11 (by a
// special opcode), 0x1010 b.h:14, and the sequence's end at 0x1030.
std::string versionThreeLineTable() {
  std::string header;
  header += '\x01';  // minimum instruction length
  header += '\x01';  // statements by default
  header += '\xfb';  // line base -5
  header += '\x0e';  // line range 14
  header += '\x0d';  // opcode base 13
  header += std::string("\x00\x01\x01\x01\x01\x00\x00\x00\x01\x00\x00\x01", 12);
  header += std::string("src\0\0", 5);
  header += std::string("a.cpp\0\x01\x00\x00", 9);
  header += std::string("/abs/b.h\0\x00\x00\x00", 12);
  header += '\0';
  std::string program;
  program += std::string("\x00\x09\x02", 3);
  putNumber(program, 0x1000, 8);                        // set address
  program += std::string("\x03\x09\x01", 3);            // line 10, row
  program += static_cast<char>(13 + 8 * 14 + (1 + 5));  // 8 bytes on, a line on, row
  program += std::string("\x02\x08", 2);                // 8 bytes on
  program += std::string("\x04\x02", 2);                // file 2
  program += std::string("\x03\x03\x01", 3);            // line 14, row
  program += std::string("\x02\x20", 2);                // 0x20 bytes on
  program += std::string("\x00\x01\x01", 3);            // end of sequence
  std::string unit;
  putNumber(unit, 3, 2);
  putNumber(unit, header.size(), 4);
  unit += header + program;
  std::string table;
  putNumber(table, unit.size(), 4);
  return table + unit;
}

TEST(DwarfLinesTest, FindsTheRowThatHoldsAnAddressInAnOlderVersionsTable) {
  const std::string table = versionThreeLineTable();
  const struct {
    std::uint64_t address;
    std::optional<std::pair<std::string, int>> line;
  } kCases[] = {
      {0x0fff, std::nullopt},
      {0x1000, std::pair{"src/a.cpp", 10}},
      {0x1007, std::pair{"src/a.cpp", 10}},
      {0x1008, std::pair{"src/a.cpp", 11}},
      {0x1010, std::pair{"/abs/b.h", 14}},
      {0x102f, std::pair{"/abs/b.h", 14}},
      {0x1030, std::nullopt},  // the sequence's end holds no code
  };
  for (const auto& [address, expected] : kCases) {
    const std::optional<code_names::SourceLine> found =
        code_names::dwarfSourceLine({table, {}, {}}, address);
    ASSERT_EQ(found.has_value(), expected.has_value()) << std::hex << address;
    if (!found) continue;
    EXPECT_EQ(found->file, expected->first) << std::hex << address;
    EXPECT_EQ(found->line, expected->second) << std::hex << address;
  }
}

TEST(DwarfLinesTest, AHostileTableNamesNoLine) {
  const std::string whole = versionThreeLineTable();
  std::string lineRangeZero = whole;
  lineRangeZero[4 + 2 + 4 + 3] = '\0';  // every special opcode would divide by it
  std::string longerThanItself = whole;
  longerThanItself[0] = '\x7f';
  const std::string kTables[] = {
      "",
      whole.substr(0, whole.size() / 2),
      lineRangeZero,
      longerThanItself,
      std::string("\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff",
                  12),          // a 64-bit length past the end
      std::string(64, '\x80'),  // a length past the end
  };
  for (const std::string& table : kTables) {
    EXPECT_FALSE(code_names::dwarfSourceLine({table, {}, {}}, 0x1000).has_value())
        << testing::PrintToString(table);
  }
}

// The headers of a PE32+ file with `sections` section headers promised and
// the COFF symbol table at `symbolsAt` with `symbolCount` symbols, and
// nothing after them.
std::string peHeaders(std::uint16_t sections, std::uint32_t symbolsAt, std::uint32_t symbolCount) {
  std::string bytes("MZ");
  bytes.resize(0x3c, '\0');
  putNumber(bytes, 0x40, 4);
  bytes += std::string("PE\0\0", 4);
  putNumber(bytes, 0x8664, 2);
  putNumber(bytes, sections, 2);
  putNumber(bytes, 0, 4);
  putNumber(bytes, symbolsAt, 4);
  putNumber(bytes, symbolCount, 4);
  putNumber(bytes, 112, 2);  // the optional header's size
  putNumber(bytes, 0x2022, 2);
  std::string optional;
  putNumber(optional, 0x20b, 2);
  optional.resize(24, '\0');
  putNumber(optional, 0x180000000, 8);
  optional.resize(112, '\0');
  return bytes + optional;
}

TEST(PeCodeNamesTest, WhatIsNoModuleOrLiesAboutItsTablesNamesNothing) {
  const struct {
    const char* what;
    std::string image;
    bool isModule;
  } kCases[] = {
      {"empty", "", false},
      {"a DOS header alone", "MZ", false},
      {"the PE header past the end", "MZ" + std::string(0x3a, '\0') + "\xff\xff\xff\x7f", false},
      {"an ELF file",
       "\x7f"
       "ELF" +
           std::string(60, '\0'),
       false},
      {"more section headers than bytes", peHeaders(0xffff, 0, 0), false},
      {"a symbol table past the end", peHeaders(0, 0x7fffffff, 10), true},
      {"more symbols than bytes", peHeaders(0, 0x80, 0xffffffff), true},
  };
  for (const auto& [what, image, isModule] : kCases) {
    const std::optional<code_names::PeCodeName> named = code_names::peCodeName(image, 0x1000);
    ASSERT_EQ(named.has_value(), isModule) << what;
    if (!named) continue;
    EXPECT_EQ(named->imageBase, 0x180000000u) << what;
    EXPECT_EQ(named->function, "") << what;
    EXPECT_FALSE(named->line.has_value()) << what;
  }
}

TEST(PeCodeNamesTest, AMissingFileNamesNothing) {
  EXPECT_FALSE(code_names::peCodeNameInFile("no-such-module-of-platform-tests.dll", 0x1000));
}

}  // namespace
}  // namespace quillmark::test
