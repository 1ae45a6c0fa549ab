/*
 * Checks a module file's headers against the file's size before any loader maps it, reading them
 * through a caller's ReadModuleBytes. The ELF check walks the program headers and every loadable
 * segment. The PE check walks the DOS header, the PE header, the optional header and the section
 * table. Each returns a one-line reason for the first problem found, or nothing when all bounds
 * fit.
 */
#include "host/module/module_image.h"

#include <array>
#include <bit>
#include <cstring>

namespace quillmark::host {

namespace {

// field copies bytes straight into a native integer, which reads the little-endian headers
// correctly only on a little-endian host.
static_assert(std::endian::native == std::endian::little, "headers are read as they lie in memory");

// A little-endian field of a header already read into `bytes`.
template <typename Number, std::size_t size>
Number field(const std::array<unsigned char, size>& bytes, std::size_t at) {
  static_assert(sizeof(Number) <= size);
  Number value{};
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// "byte END, past the end of the file (SIZE bytes)".
std::string pastTheEnd(std::uint64_t end, std::uint64_t fileSize) {
  return "byte " + std::to_string(end) + ", past the end of the file (" + std::to_string(fileSize) +
         " bytes)";
}

// Whether [offset, offset + length) lies within the file, without overflow.
bool within(std::uint64_t offset, std::uint64_t length, std::uint64_t fileSize) {
  // This compares against fileSize - offset instead of adding, so nothing wraps. With fileSize
  // 100, offset 90 and length 20, 20 > 10 fails, and an offset above fileSize fails before the
  // subtraction runs.
  return offset <= fileSize && length <= fileSize - offset;
}

// ELF64 as the System V ABI lays it out.
constexpr std::size_t kElfHeaderSize = 64;
constexpr std::size_t kElfProgramHeaderSize = 56;
constexpr std::size_t kElfSectionHeaderSize = 64;
constexpr unsigned char kElfClass64 = 2;
constexpr unsigned char kElfLittleEndian = 1;
constexpr std::uint16_t kElfSharedObject = 3;             // ET_DYN
constexpr std::uint16_t kElfX86_64 = 62;                  // EM_X86_64
constexpr std::uint32_t kElfLoadable = 1;                 // PT_LOAD
constexpr std::uint16_t kElfManyProgramHeaders = 0xffff;  // PN_XNUM

// PE32+ as Microsoft's PE format lays it out.
constexpr std::size_t kDosHeaderSize = 64;
constexpr std::size_t kPeSignatureAndFileHeaderSize = 24;
constexpr std::size_t kPeSectionHeaderSize = 40;
constexpr std::uint16_t kPeX86_64 = 0x8664;  // IMAGE_FILE_MACHINE_AMD64
constexpr std::uint16_t kPe32Plus = 0x20b;   // IMAGE_NT_OPTIONAL_HDR64_MAGIC

}  // namespace

std::optional<std::string> elfModuleProblem(const ReadModuleBytes& read, std::uint64_t fileSize) {
  std::array<unsigned char, kElfHeaderSize> header{};
  // A file too small, an unreadable first 64 bytes or a missing magic are all reported as not ELF.
  if (fileSize < header.size() || !read(0, header.data(), header.size()) ||
      std::memcmp(header.data(),
                  "\x7f"
                  "ELF",
                  4) != 0) {
    return "not an ELF file";
  }
  const std::uint16_t type = field<std::uint16_t>(header, 16);
  const std::uint16_t machine = field<std::uint16_t>(header, 18);
  if (header[4] != kElfClass64 || header[5] != kElfLittleEndian || machine != kElfX86_64) {
    return "not a 64-bit x86-64 ELF module (class " + std::to_string(header[4]) + ", machine " +
           std::to_string(machine) + ")";
  }
  if (type != kElfSharedObject) {
    return "not a shared object (ELF type " + std::to_string(type) + ")";
  }
  const auto programOffset = field<std::uint64_t>(header, 32);
  const auto sectionOffset = field<std::uint64_t>(header, 40);
  const auto programEntrySize = field<std::uint16_t>(header, 54);
  const auto programCount = field<std::uint16_t>(header, 56);
  const auto sectionEntrySize = field<std::uint16_t>(header, 58);
  const auto sectionCount = field<std::uint16_t>(header, 60);
  // A count of 0xffff means the real count lies elsewhere, which this check does not follow, so it
  // is refused, as is an entry size other than 56 or no headers at all.
  if (programEntrySize != kElfProgramHeaderSize || programCount == 0 ||
      programCount == kElfManyProgramHeaders) {
    return "its ELF header describes no usable program headers";
  }
  // The count is widened before multiplying, so 65534 headers of 56 bytes give 3669904 without
  // 16-bit overflow.
  const std::uint64_t programBytes = std::uint64_t{programCount} * kElfProgramHeaderSize;
  if (!within(programOffset, programBytes, fileSize)) {
    return "truncated: its program headers end past the end of the file (" +
           std::to_string(fileSize) + " bytes)";
  }
  // A section header offset of zero means the file has no section table, so none of it is checked.
  if (sectionOffset != 0) {
    const std::uint64_t sectionBytes = std::uint64_t{sectionCount} * sectionEntrySize;
    // A wrong entry size is refused only when section headers are counted.
    if (sectionEntrySize != kElfSectionHeaderSize && sectionCount != 0) {
      return "its ELF header gives section headers of " + std::to_string(sectionEntrySize) +
             " bytes, not 64";
    }
    if (!within(sectionOffset, sectionBytes, fileSize)) {
      return "truncated: its section headers end past the end of the file (" +
             std::to_string(fileSize) + " bytes)";
    }
  }
  for (std::uint16_t i = 0; i < programCount; ++i) {
    std::array<unsigned char, kElfProgramHeaderSize> segment{};
    if (!read(programOffset + std::uint64_t{i} * kElfProgramHeaderSize, segment.data(),
              segment.size())) {
      return "truncated: program header " + std::to_string(i) + " cannot be read";
    }
    // Only loadable segments are mapped, so other types are skipped.
    if (field<std::uint32_t>(segment, 0) != kElfLoadable) continue;
    const auto offset = field<std::uint64_t>(segment, 8);
    const auto fileBytes = field<std::uint64_t>(segment, 32);
    const auto memoryBytes = field<std::uint64_t>(segment, 40);
    if (!within(offset, fileBytes, fileSize)) {
      // This is only for the message: when the sum wraps below offset, the end is named as beyond
      // 2^64.
      const std::uint64_t end = offset + fileBytes;
      return "truncated: loadable segment " + std::to_string(i) + " ends at " +
             (end < offset ? std::string("a byte beyond 2^64") : pastTheEnd(end, fileSize));
    }
    // More file bytes than memory bytes is refused; the reverse, where memory is zero-filled, is
    // allowed.
    if (fileBytes > memoryBytes) {
      return "loadable segment " + std::to_string(i) + " holds more file bytes (" +
             std::to_string(fileBytes) + ") than memory (" + std::to_string(memoryBytes) + ")";
    }
  }
  return std::nullopt;
}

std::optional<std::string> peModuleProblem(const ReadModuleBytes& read, std::uint64_t fileSize) {
  std::array<unsigned char, kDosHeaderSize> dos{};
  if (fileSize < dos.size() || !read(0, dos.data(), dos.size()) || dos[0] != 'M' || dos[1] != 'Z') {
    return "not a PE file";
  }
  // The 32-bit offset of the PE signature lies at 0x3c of the DOS header; it is widened so that
  // later sums cannot wrap.
  const auto peOffset = std::uint64_t{field<std::uint32_t>(dos, 0x3c)};
  std::array<unsigned char, kPeSignatureAndFileHeaderSize> pe{};
  if (!within(peOffset, pe.size(), fileSize) || !read(peOffset, pe.data(), pe.size())) {
    return "truncated: its PE header lies past the end of the file (" + std::to_string(fileSize) +
           " bytes)";
  }
  if (std::memcmp(pe.data(), "PE\0\0", 4) != 0) return "not a PE file";
  const auto machine = field<std::uint16_t>(pe, 4);
  const auto sectionCount = field<std::uint16_t>(pe, 6);
  const auto optionalSize = field<std::uint16_t>(pe, 20);
  if (machine != kPeX86_64) {
    // Four lowercase hex digits, highest first; for example, machine 0x1f gives 001f.
    return "not an x86-64 module (PE machine 0x" + [&] {
      constexpr char kHex[] = "0123456789abcdef";
      std::string hex;
      for (int shift = 12; shift >= 0; shift -= 4) hex += kHex[(machine >> shift) & 0xf];
      return hex;
    }() + ")";
  }
  // The optional header follows the 4-byte signature and the 20-byte file header, and it must be
  // at least long enough for its 2-byte magic.
  const std::uint64_t optionalOffset = peOffset + pe.size();
  std::array<unsigned char, 2> magic{};
  if (optionalSize < magic.size() || !within(optionalOffset, optionalSize, fileSize) ||
      !read(optionalOffset, magic.data(), magic.size())) {
    return "truncated: its optional header lies past the end of the file (" +
           std::to_string(fileSize) + " bytes)";
  }
  if (field<std::uint16_t>(magic, 0) != kPe32Plus) return "not a 64-bit (PE32+) module";
  // The section table starts right after the optional header, at the length the file header
  // states.
  const std::uint64_t tableOffset = optionalOffset + optionalSize;
  if (!within(tableOffset, std::uint64_t{sectionCount} * kPeSectionHeaderSize, fileSize)) {
    return "truncated: its section table ends past the end of the file (" +
           std::to_string(fileSize) + " bytes)";
  }
  for (std::uint16_t i = 0; i < sectionCount; ++i) {
    std::array<unsigned char, kPeSectionHeaderSize> section{};
    if (!read(tableOffset + std::uint64_t{i} * kPeSectionHeaderSize, section.data(),
              section.size())) {
      return "truncated: section header " + std::to_string(i) + " cannot be read";
    }
    const auto rawBytes = std::uint64_t{field<std::uint32_t>(section, 16)};
    const auto rawOffset = std::uint64_t{field<std::uint32_t>(section, 20)};
    // A section with no raw bytes has nothing in the file to check, whatever its offset.
    if (rawBytes != 0 && !within(rawOffset, rawBytes, fileSize)) {
      return "truncated: section " + std::to_string(i) + " ends at " +
             pastTheEnd(rawOffset + rawBytes, fileSize);
    }
  }
  return std::nullopt;
}

}  // namespace quillmark::host
