// The PE/COFF layout, as far as naming code needs it: the headers, the
// section table (long names such as .debug_line through the COFF string
// table) and the COFF symbol table, each checked against the file's size.
#include "code_names/pe_code_names.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "code_names/byte_reader.h"

namespace quillmark::code_names {

namespace {

constexpr std::size_t kSymbolSize = 18;        // a COFF symbol record
constexpr std::uint16_t kFunctionType = 0x20;  // DTYPE_FUNCTION in its derived-type bits
constexpr std::uint8_t kExternalClass = 2;     // IMAGE_SYM_CLASS_EXTERNAL
constexpr std::uint8_t kStaticClass = 3;       // IMAGE_SYM_CLASS_STATIC
constexpr std::uint64_t kLargestModule = std::uint64_t{1} << 30;  // what a module file is not

struct Section {
  std::string_view name;
  std::uint32_t virtualSize = 0;
  std::uint32_t virtualAddress = 0;
  std::string_view contents;  // what the file holds of it

  bool holds(std::uint64_t offset) const {
    const std::uint64_t size = std::max<std::uint64_t>(virtualSize, contents.size());
    return virtualAddress <= offset && offset - virtualAddress < size;
  }
};

// The COFF string table: after the symbols, its size (these four bytes
// included) first. Empty where the file has none or it does not fit.
std::string_view stringTable(std::string_view image, std::uint64_t symbolsAt,
                             std::uint64_t symbolCount) {
  if (symbolsAt == 0) return {};
  const std::uint64_t at = symbolsAt + symbolCount * kSymbolSize;
  if (at > image.size() || image.size() - at < 4) return {};
  ByteReader reader(image, static_cast<std::size_t>(at));
  const std::uint32_t size = reader.u32();
  if (size < 4 || size > image.size() - at) return {};
  return image.substr(static_cast<std::size_t>(at), size);
}

// An 8-byte name field: the name itself, up to its first zero byte.
std::string_view shortName(std::string_view field) {
  return field.substr(0, std::min(field.find('\0'), field.size()));
}

std::vector<Section> readSections(ByteReader& reader, std::uint16_t count, std::string_view image,
                                  std::string_view strings) {
  std::vector<Section> sections(count);
  for (Section& section : sections) {
    std::string_view name = shortName(reader.take(8));
    section.virtualSize = reader.u32();
    section.virtualAddress = reader.u32();
    const std::uint32_t rawSize = reader.u32();
    const std::uint32_t rawAt = reader.u32();
    reader.skip(16);  // relocations, line numbers, their counts, characteristics
    // A long name is "/" and its offset in the string table, in decimal.
    if (name.size() > 1 && name[0] == '/') {
      std::uint64_t offset = 0;
      for (char digit : name.substr(1)) {
        if (digit < '0' || digit > '9') throw Malformed{};
        offset = offset * 10 + static_cast<std::uint64_t>(digit - '0');
      }
      name = offset < strings.size() ? stringAt(strings, offset) : std::string_view{};
    }
    section.name = name;
    // The raw size is rounded up to the file's alignment; the virtual size,
    // where there is one, is what the section holds.
    std::uint64_t size = rawSize;
    if (section.virtualSize != 0 && section.virtualSize < size) size = section.virtualSize;
    if (rawAt <= image.size() && size <= image.size() - rawAt)
      section.contents = image.substr(rawAt, static_cast<std::size_t>(size));
  }
  return sections;
}

// The function symbol nearest at or before `offset` in the section that
// holds it.
std::string functionAt(std::string_view image, std::uint64_t symbolsAt, std::uint64_t symbolCount,
                       std::string_view strings, const std::vector<Section>& sections,
                       std::uint64_t offset) {
  if (symbolsAt == 0 || symbolsAt > image.size() ||
      symbolCount > (image.size() - symbolsAt) / kSymbolSize)
    return "";
  std::string_view best;
  std::uint64_t bestAt = 0;
  bool found = false;
  ByteReader reader(image, static_cast<std::size_t>(symbolsAt));
  for (std::uint64_t i = 0; i < symbolCount; ++i) {
    const std::string_view field = reader.take(8);
    const std::uint32_t value = reader.u32();
    const auto section = static_cast<std::int16_t>(reader.u16());
    const std::uint16_t type = reader.u16();
    const std::uint8_t storageClass = reader.u8();
    const std::uint8_t auxiliaries = reader.u8();
    // Auxiliary records belong to the symbol before them.
    if (auxiliaries > symbolCount - 1 - i) break;
    reader.skip(std::uint64_t{auxiliaries} * kSymbolSize);
    i += auxiliaries;
    if ((type & 0x30) != kFunctionType ||
        (storageClass != kExternalClass && storageClass != kStaticClass) || section < 1 ||
        static_cast<std::size_t>(section) > sections.size())
      continue;
    const Section& in = sections[static_cast<std::size_t>(section) - 1];
    const std::uint64_t at = std::uint64_t{in.virtualAddress} + value;
    if (!in.holds(offset) || at > offset || (found && at <= bestAt)) continue;
    // A long name: four zero bytes, then its offset in the string table.
    std::string_view name = shortName(field);
    if (field.substr(0, 4) == std::string_view("\0\0\0\0", 4)) {
      const std::uint64_t stringAtOffset = ByteReader(field, 4).u32();
      name =
          stringAtOffset < strings.size() ? stringAt(strings, stringAtOffset) : std::string_view{};
    }
    // A name that cannot be read still hides the symbols before it: naming
    // one of those would name the wrong function.
    best = name;
    bestAt = at;
    found = true;
  }
  return std::string(best);
}

}  // namespace

std::optional<PeCodeName> peCodeName(std::string_view image, std::uint64_t offset) {
  try {
    ByteReader reader(image);
    if (reader.take(2) != "MZ") return std::nullopt;
    reader.seek(0x3c);
    reader.seek(reader.u32());
    if (reader.take(4) != std::string_view("PE\0\0", 4)) return std::nullopt;
    reader.skip(2);  // machine
    const std::uint16_t sectionCount = reader.u16();
    reader.skip(4);  // time stamp
    const std::uint32_t symbolsAt = reader.u32();
    const std::uint32_t symbolCount = reader.u32();
    const std::uint16_t optionalHeaderSize = reader.u16();
    reader.skip(2);  // characteristics
    const std::size_t optionalHeaderAt = reader.at();
    PeCodeName named;
    const std::uint16_t magic = reader.u16();
    if (magic == 0x20b) {  // PE32+
      reader.seek(optionalHeaderAt + 24);
      named.imageBase = reader.u64();
    } else if (magic == 0x10b) {  // PE32
      reader.seek(optionalHeaderAt + 28);
      named.imageBase = reader.u32();
    } else {
      return std::nullopt;
    }
    reader.seek(optionalHeaderAt + optionalHeaderSize);
    const std::string_view strings = stringTable(image, symbolsAt, symbolCount);
    const std::vector<Section> sections = readSections(reader, sectionCount, image, strings);
    named.function = functionAt(image, symbolsAt, symbolCount, strings, sections, offset);
    DwarfLineSections dwarf;
    for (const Section& section : sections) {
      if (section.name == ".debug_line") dwarf.line = section.contents;
      if (section.name == ".debug_line_str") dwarf.lineStr = section.contents;
      if (section.name == ".debug_str") dwarf.str = section.contents;
    }
    if (!dwarf.line.empty()) named.line = dwarfSourceLine(dwarf, named.imageBase + offset);
    return named;
  } catch (const Malformed&) {
    return std::nullopt;
  }
}

std::optional<PeCodeName> peCodeNameInFile(const std::filesystem::path& path,
                                           std::uint64_t offset) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > kLargestModule) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  std::string image(static_cast<std::size_t>(size), '\0');
  if (!file.read(image.data(), static_cast<std::streamsize>(image.size()))) return std::nullopt;
  return peCodeName(image, offset);
}

}  // namespace quillmark::code_names
