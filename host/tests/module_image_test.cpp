// The header checks made before a module file reaches the system's loader,
// over headers built here byte by byte: ELF for Linux and PE for Windows,
// both checked on any platform since they only read bytes.

#include "host/module/module_image.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace quillmark::host {
namespace {

using ::testing::HasSubstr;

template <typename Number>
void put(std::string& bytes, std::size_t at, Number value) {
  // Grows the string with zero bytes when the value would end past it, then copies the value's
  // bytes in the host's byte order, so a header field can be set at any offset, even beyond the
  // current end.
  if (bytes.size() < at + sizeof value) bytes.resize(at + sizeof value, '\0');
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

std::optional<std::string> elfProblem(const std::string& bytes) {
  // Adapts the string to the reader's callback of offset, destination and count. A read that does
  // not lie wholly inside the bytes returns false instead of copying.
  return elfModuleProblem(
      [&](std::uint64_t offset, void* into, std::size_t count) {
        // Compares count with the room left after offset rather than adding offset and count, so a
        // huge offset cannot wrap around. For example, with 4096 bytes, offset 4090 and count 56,
        // 56 exceeds the 6 bytes left and the read fails.
        if (offset > bytes.size() || count > bytes.size() - offset) return false;
        std::memcpy(into, bytes.data() + offset, count);
        return true;
      },
      bytes.size());
}

std::optional<std::string> peProblem(const std::string& bytes) {
  // The same bounded reader as elfProblem, handed to the PE checker with the file size.
  return peModuleProblem(
      [&](std::uint64_t offset, void* into, std::size_t count) {
        if (offset > bytes.size() || count > bytes.size() - offset) return false;
        std::memcpy(into, bytes.data() + offset, count);
        return true;
      },
      bytes.size());
}

// A 64-bit x86-64 shared object of 4096 bytes: header, two program headers
// (a loadable segment of the first 4000 bytes, a note), section headers at
// the end.
std::string goodElf() {
  std::string bytes(4096, '\0');
  // The ELF magic, then class 2 (64-bit), data 1 (little-endian) and version 1; the damaged cases
  // change bytes 1, 4 and 5 of this.
  std::memcpy(bytes.data(),
              "\x7f"
              "ELF\x02\x01\x01",
              7);
  put<std::uint16_t>(bytes, 16, 3);     // ET_DYN
  put<std::uint16_t>(bytes, 18, 62);    // EM_X86_64
  put<std::uint64_t>(bytes, 32, 64);    // program headers right after
  // Two 64-byte section headers from 3968 end exactly at byte 4096, so dropping the last byte of
  // the file cuts them.
  put<std::uint64_t>(bytes, 40, 3968);  // two section headers at the end
  // Entry size 56 and count 2 for program headers, then entry size 64 and count 2 for section
  // headers.
  put<std::uint16_t>(bytes, 54, 56);
  put<std::uint16_t>(bytes, 56, 2);
  put<std::uint16_t>(bytes, 58, 64);
  put<std::uint16_t>(bytes, 60, 2);
  put<std::uint32_t>(bytes, 64, 1);      // PT_LOAD
  put<std::uint64_t>(bytes, 64 + 8, 0);  // offset
  // At offset 32 of the entry is the file size (4000) and at 40 the memory size (8192); memory may
  // exceed file bytes.
  put<std::uint64_t>(bytes, 64 + 32, 4000);
  put<std::uint64_t>(bytes, 64 + 40, 8192);
  // The second entry starts at 64 + 56 = 120; this note runs far past the file yet the whole file
  // is expected to pass, since only loadable segments are held to the file size.
  put<std::uint32_t>(bytes, 120, 4);  // PT_NOTE, size far past the end: not mapped
  put<std::uint64_t>(bytes, 120 + 8, 100000);
  put<std::uint64_t>(bytes, 120 + 32, 100000);
  return bytes;
}

// A PE32+ x86-64 DLL of 4096 bytes with two sections.
std::string goodPe() {
  std::string bytes(4096, '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  // The offset at 0x3c points to the PE signature at 0x80; the file header follows it at 0x84.
  put<std::uint32_t>(bytes, 0x3c, 0x80);
  std::memcpy(bytes.data() + 0x80, "PE\0\0", 4);
  put<std::uint16_t>(bytes, 0x84, 0x8664);
  put<std::uint16_t>(bytes, 0x86, 2);      // sections
  // Optional header size at 0x84 + 16, and the optional header's magic right after the 20-byte
  // file header at 0x98.
  put<std::uint16_t>(bytes, 0x94, 240);    // optional header size
  put<std::uint16_t>(bytes, 0x98, 0x20b);  // PE32+
  // The section table follows the optional header, at 392; two 40-byte entries end at 472.
  const std::size_t table = 0x98 + 240;
  // Each entry holds its raw size at 16 and its raw offset at 20. The second section ends at 2048
  // + 2048 = 4096, exactly the file's end.
  put<std::uint32_t>(bytes, table + 16, 1024);  // .text: 1024 bytes at 1024
  put<std::uint32_t>(bytes, table + 20, 1024);
  put<std::uint32_t>(bytes, table + 40 + 16, 2048);  // .data: 2048 bytes at 2048
  put<std::uint32_t>(bytes, table + 40 + 20, 2048);
  return bytes;
}

struct Damage {
  const char* name;
  std::string (*make)();
  // Matched as a substring of the reported problem, so a case may give only the start of the line.
  const char* says;  // nullptr: accepted
};

// One table of damaged headers per format, each checked by its reader.
template <std::optional<std::string> (*problemOf)(const std::string&)>
class Headers : public ::testing::TestWithParam<Damage> {
 protected:
  void expectChecked() const {
    const auto problem = problemOf(GetParam().make());
    if (GetParam().says == nullptr) {
      // The streamed message is only evaluated when the check fails, which is exactly when problem
      // holds a value.
      EXPECT_EQ(problem, std::nullopt) << *problem;
    } else {
      // ASSERT, not EXPECT, so that an accepted file stops here before *problem is read.
      ASSERT_TRUE(problem.has_value());
      EXPECT_THAT(*problem, HasSubstr(GetParam().says));
    }
  }
};

using ElfHeaders = Headers<elfProblem>;

TEST_P(ElfHeaders, AreCheckedAgainstTheFileSize) { expectChecked(); }

// The lambda at the end names each instance after its Damage, so a failure reads as, for example,
// Cases/ElfHeaders.AreCheckedAgainstTheFileSize/Arm.
INSTANTIATE_TEST_SUITE_P(
    Cases, ElfHeaders,
    ::testing::Values(
        Damage{"Whole", goodElf, nullptr},
        Damage{"Empty", [] { return std::string(); }, "not an ELF file"},
        Damage{"ShortHeader", [] { return goodElf().substr(0, 63); }, "not an ELF file"},
        Damage{"NotElf",
               [] {
                 auto b = goodElf();
                 b[1] = 'X';
                 return b;
               },
               "not an ELF file"},
        Damage{"ThirtyTwoBit",
               [] {
                 auto b = goodElf();
                 b[4] = 1;
                 return b;
               },
               "not a 64-bit x86-64 ELF module (class 1, machine 62)"},
        Damage{"BigEndian",
               [] {
                 auto b = goodElf();
                 b[5] = 2;
                 return b;
               },
               "not a 64-bit"},
        Damage{"Arm",
               [] {
                 auto b = goodElf();
                 put<std::uint16_t>(b, 18, 183);
                 return b;
               },
               "machine 183"},
        Damage{"Executable",
               [] {
                 auto b = goodElf();
                 put<std::uint16_t>(b, 16, 2);
                 return b;
               },
               "not a shared object (ELF type 2)"},
        Damage{"NoProgramHeaders",
               [] {
                 auto b = goodElf();
                 put<std::uint16_t>(b, 56, 0);
                 return b;
               },
               "no usable program headers"},
        Damage{"OddProgramHeaderSize",
               [] {
                 auto b = goodElf();
                 // A program header entry of 32 bytes instead of 56 is refused just as a count of
                 // zero is.
                 put<std::uint16_t>(b, 54, 32);
                 return b;
               },
               "no usable program headers"},
        Damage{"ProgramHeadersPastTheEnd",
               [] {
                 auto b = goodElf();
                 // Two 56-byte entries from 4090 would end at 4202, past the 4096 bytes.
                 put<std::uint64_t>(b, 32, 4090);
                 return b;
               },
               "truncated: its program headers end past the end of the file (4096 bytes)"},
        Damage{"ProgramHeadersOverflow",
               [] {
                 auto b = goodElf();
                 // Near the top of the 64-bit range, offset plus 112 bytes of entries wraps, and
                 // it must still be reported as truncated.
                 put<std::uint64_t>(b, 32, ~std::uint64_t{0} - 8);
                 return b;
               },
               "truncated: its program headers"},
        Damage{"SectionHeadersCut", [] { return goodElf().substr(0, 4095); },
               "truncated: its section headers end past the end of the file (4095 bytes)"},
        Damage{"SegmentPastTheEnd",
               [] {
                 auto b = goodElf();
                 // A segment at offset 0 with 4097 file bytes ends one byte past the file.
                 put<std::uint64_t>(b, 64 + 32, 4097);
                 return b;
               },
               "truncated: loadable segment 0 ends at byte 4097, past the end of the file (4096 "
               "bytes)"},
        Damage{"SegmentOffsetOverflow",
               [] {
                 auto b = goodElf();
                 // The largest offset makes offset plus file size wrap, which must count as past
                 // the end, not as small.
                 put<std::uint64_t>(b, 64 + 8, ~std::uint64_t{0});
                 return b;
               },
               "truncated: loadable segment 0 ends at"},
        Damage{"SegmentFileBiggerThanMemory",
               [] {
                 auto b = goodElf();
                 put<std::uint64_t>(b, 64 + 40, 10);
                 return b;
               },
               "holds more file bytes (4000) than memory (10)"}),
    [](const auto& info) { return std::string(info.param.name); });

using PeHeaders = Headers<peProblem>;

TEST_P(PeHeaders, AreCheckedAgainstTheFileSize) { expectChecked(); }

INSTANTIATE_TEST_SUITE_P(
    Cases, PeHeaders,
    ::testing::Values(
        Damage{"Whole", goodPe, nullptr},
        Damage{"Empty", [] { return std::string(); }, "not a PE file"},
        Damage{"NoMz",
               [] {
                 auto b = goodPe();
                 b[0] = 'X';
                 return b;
               },
               "not a PE file"},
        Damage{"PeHeaderPastTheEnd",
               [] {
                 auto b = goodPe();
                 // The PE header offset 5000 lies beyond the 4096-byte file.
                 put<std::uint32_t>(b, 0x3c, 5000);
                 return b;
               },
               "truncated: its PE header lies past the end of the file (4096 bytes)"},
        Damage{"NoPeSignature",
               [] {
                 auto b = goodPe();
                 // Breaks the second byte of the "PE\0\0" signature at 0x80.
                 b[0x81] = 'X';
                 return b;
               },
               "not a PE file"},
        Damage{"I386",
               [] {
                 auto b = goodPe();
                 put<std::uint16_t>(b, 0x84, 0x14c);
                 return b;
               },
               "not an x86-64 module (PE machine 0x014c)"},
        Damage{"Pe32",
               [] {
                 auto b = goodPe();
                 put<std::uint16_t>(b, 0x98, 0x10b);
                 return b;
               },
               "not a 64-bit (PE32+) module"},
        Damage{"SectionTablePastTheEnd",
               [] {
                 auto b = goodPe();
                 // 200 entries of 40 bytes from 392 end at 8392, past the file.
                 put<std::uint16_t>(b, 0x86, 200);
                 return b;
               },
               "truncated: its section table ends past the end of the file"},
        Damage{"CutInTheLastSection", [] { return goodPe().substr(0, 4000); },
               "truncated: section 1 ends at byte 4096, past the end of the file (4000 bytes)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ElfHeaders, OurOwnModulePasses) {
  // Reads the module file named by QUILLMARK_DEFAULT_PLUGIN whole and expects the ELF checks to
  // find no problem in it.
  std::ifstream in(QUILLMARK_DEFAULT_PLUGIN, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(elfProblem(bytes.str()), std::nullopt);
}

}  // namespace
}  // namespace quillmark::host
