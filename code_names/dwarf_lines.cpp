// DWARF's line table, run as its state machine until a row passes the
// address: the row before it is the address's line. Only what finding that
// line needs is read; the rest of each unit is skipped by its length.
#include "code_names/dwarf_lines.h"

#include <vector>

#include "code_names/byte_reader.h"

namespace quillmark::code_names {

namespace {

// The attribute forms a version 5 header's directory and file entries use.
enum Form : std::uint64_t {
  kFormData2 = 0x05,
  kFormData4 = 0x06,
  kFormData8 = 0x07,
  kFormString = 0x08,
  kFormBlock = 0x09,
  kFormData1 = 0x0b,
  kFormStrp = 0x0e,
  kFormUdata = 0x0f,
  kFormData16 = 0x1e,
  kFormLineStrp = 0x1f,
};
constexpr std::uint64_t kContentPath = 1;       // DW_LNCT_path
constexpr std::uint64_t kContentDirectory = 2;  // DW_LNCT_directory_index

struct FileEntry {
  std::string_view name;
  std::uint64_t directory = 0;
};

struct LineHeader {
  int version = 0;
  std::size_t offsetSize = 4;  // 8 in the 64-bit format
  std::uint8_t minimumInstructionLength = 1;
  bool defaultIsStatement = true;
  std::int8_t lineBase = 0;
  std::uint8_t lineRange = 1;
  std::uint8_t opcodeBase = 1;
  std::vector<std::uint8_t> operandCounts;  // of each standard opcode, from 1
  std::vector<std::string_view> directories;
  std::vector<FileEntry> files;
};

// A version 5 entry's field: its text for the string forms, its number for
// the others.
struct FieldValue {
  std::string_view text;
  std::uint64_t number = 0;
};

FieldValue readField(ByteReader& reader, std::uint64_t form, const LineHeader& header,
                     const DwarfLineSections& sections) {
  switch (form) {
    case kFormString:
      return {reader.cString()};
    case kFormLineStrp:
      return {stringAt(sections.lineStr, reader.number(header.offsetSize))};
    case kFormStrp:
      return {stringAt(sections.str, reader.number(header.offsetSize))};
    case kFormUdata:
      return {{}, reader.uleb()};
    case kFormData1:
      return {{}, reader.u8()};
    case kFormData2:
      return {{}, reader.u16()};
    case kFormData4:
      return {{}, reader.u32()};
    case kFormData8:
      return {{}, reader.u64()};
    case kFormData16:
      reader.skip(16);
      return {};
    case kFormBlock:
      reader.skip(reader.uleb());
      return {};
    default:
      throw Malformed{};  // a form no line table uses: the entries cannot be read on
  }
}

// Version 5's self-describing entries: a format (pairs of content kind and
// form), then the entries in it. Each entry's path and folder index.
std::vector<FileEntry> readEntries(ByteReader& reader, const LineHeader& header,
                                   const DwarfLineSections& sections) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> format(reader.u8());
  for (auto& [content, form] : format) {
    content = reader.uleb();
    form = reader.uleb();
  }
  const std::uint64_t count = reader.uleb();
  // Every field takes a byte at least: more entries than bytes is a lie.
  if (count > reader.left() || (format.empty() && count > 0)) throw Malformed{};
  std::vector<FileEntry> entries(static_cast<std::size_t>(count));
  for (FileEntry& entry : entries) {
    for (const auto& [content, form] : format) {
      const FieldValue value = readField(reader, form, header, sections);
      if (content == kContentPath) entry.name = value.text;
      if (content == kContentDirectory) entry.directory = value.number;
    }
  }
  return entries;
}

bool isAbsolute(std::string_view path) {
  return (!path.empty() && (path[0] == '/' || path[0] == '\\')) ||
         (path.size() > 1 && path[1] == ':');
}

// A file's path with its folder, where the table names one. Version 5's
// folder 0 is the compilation's own, which a relative folder is under;
// earlier versions leave it out of the table.
std::string filePath(const LineHeader& header, std::uint64_t index) {
  if (header.version < 5) {
    if (index == 0) return "";
    --index;
  }
  if (index >= header.files.size()) return "";
  const FileEntry& file = header.files[static_cast<std::size_t>(index)];
  if (isAbsolute(file.name)) return std::string(file.name);
  std::uint64_t folder = file.directory;
  if (header.version < 5) {
    if (folder == 0) return std::string(file.name);
    --folder;
  }
  if (folder >= header.directories.size()) return std::string(file.name);
  std::string path(header.directories[static_cast<std::size_t>(folder)]);
  if (!isAbsolute(path) && header.version >= 5 && folder != 0 && !header.directories.empty())
    path = std::string(header.directories[0]) + "/" + path;
  return path.empty() ? std::string(file.name) : path + "/" + std::string(file.name);
}

// The header of the unit `unit` holds (after its length); the reader left
// at its line program. None for a version this does not read.
std::optional<LineHeader> readHeader(ByteReader& unit, std::size_t offsetSize,
                                     const DwarfLineSections& sections) {
  LineHeader header;
  header.offsetSize = offsetSize;
  header.version = unit.u16();
  if (header.version < 2 || header.version > 5) return std::nullopt;
  if (header.version >= 5) unit.skip(2);  // address and segment selector sizes
  const std::uint64_t headerLength = unit.number(offsetSize);
  if (headerLength > unit.left()) throw Malformed{};
  const std::size_t programStart = unit.at() + static_cast<std::size_t>(headerLength);
  header.minimumInstructionLength = unit.u8();
  if (header.version >= 4) unit.skip(1);  // operations per instruction: 1 but on VLIW
  header.defaultIsStatement = unit.u8() != 0;
  header.lineBase = static_cast<std::int8_t>(unit.u8());
  header.lineRange = unit.u8();
  header.opcodeBase = unit.u8();
  if (header.lineRange == 0 || header.opcodeBase == 0) throw Malformed{};
  header.operandCounts.resize(header.opcodeBase - 1u);
  for (std::uint8_t& count : header.operandCounts) count = unit.u8();
  if (header.version >= 5) {
    for (const FileEntry& folder : readEntries(unit, header, sections))
      header.directories.push_back(folder.name);
    header.files = readEntries(unit, header, sections);
  } else {
    for (std::string_view folder; !(folder = unit.cString()).empty();)
      header.directories.push_back(folder);
    for (std::string_view name; !(name = unit.cString()).empty();) {
      const std::uint64_t folder = unit.uleb();
      unit.uleb();  // modification time
      unit.uleb();  // length
      header.files.push_back({name, folder});
    }
  }
  unit.seek(programStart);
  return header;
}

// The nearest row at or before `address` that a later row of its sequence
// passes.
struct Found {
  std::uint64_t rowAddress = 0;
  std::optional<SourceLine> line;
};

// Runs one unit's line program, keeping in `found` the nearest row that holds
// `address`.
void runProgram(ByteReader& program, const LineHeader& header, std::uint64_t address,
                Found& found) {
  struct Row {
    std::uint64_t address = 0;
    std::uint64_t file = 1;
    std::uint64_t line = 1;  // unsigned, so that a hostile advance wraps rather than overflows
  };
  Row row;
  // The row before in this sequence, when there is one. A flag beside a
  // Row rather than an optional: GCC 12 at -O3 takes the optional's Row for
  // uninitialised.
  Row previous;
  bool havePrevious = false;
  const auto emit = [&] {
    if (havePrevious && previous.address <= address && address < row.address &&
        (!found.line || previous.address > found.rowAddress)) {
      found.rowAddress = previous.address;
      found.line = SourceLine{filePath(header, previous.file), static_cast<int>(previous.line)};
    }
    previous = row;
    havePrevious = true;
  };
  const std::uint64_t minimumLength = header.minimumInstructionLength;
  while (!program.atEnd()) {
    const std::uint8_t opcode = program.u8();
    if (opcode >= header.opcodeBase) {
      const unsigned adjusted = opcode - header.opcodeBase;
      row.address += adjusted / header.lineRange * minimumLength;
      row.line += static_cast<std::uint64_t>(header.lineBase +
                                             static_cast<int>(adjusted % header.lineRange));
      emit();
      continue;
    }
    switch (opcode) {
      case 0: {  // extended: its length, then its own opcode
        ByteReader extended(program.take(program.uleb()));
        if (extended.atEnd()) break;
        const std::uint8_t kind = extended.u8();
        if (kind == 1) {  // end of sequence
          emit();
          row = Row{};
          havePrevious = false;
        } else if (kind == 2 && extended.left() <= 8) {  // set address
          row.address = extended.number(extended.left());
        }
        break;  // defining a file or a discriminator: no part of a line's name
      }
      case 1:  // copy
        emit();
        break;
      case 2:  // advance pc
        row.address += program.uleb() * minimumLength;
        break;
      case 3:  // advance line
        row.line += static_cast<std::uint64_t>(program.sleb());
        break;
      case 4:  // set file
        row.file = program.uleb();
        break;
      case 8:  // const add pc: special opcode 255's address advance
        row.address += (255u - header.opcodeBase) / header.lineRange * minimumLength;
        break;
      case 9:  // fixed advance pc
        row.address += program.u16();
        break;
      default:  // column, statement, block, prologue, epilogue, ISA, or one to come
        for (std::uint8_t i = 0; i < header.operandCounts[opcode - 1u]; ++i) program.uleb();
        break;
    }
  }
}

}  // namespace

std::optional<SourceLine> dwarfSourceLine(const DwarfLineSections& sections,
                                          std::uint64_t address) {
  Found found;
  try {
    ByteReader table(sections.line);
    while (!table.atEnd()) {
      std::uint64_t length = table.u32();
      std::size_t offsetSize = 4;
      if (length == 0xffffffff) {
        length = table.u64();
        offsetSize = 8;
      } else if (length >= 0xfffffff0) {
        throw Malformed{};  // reserved lengths
      }
      ByteReader unit(table.take(length));
      const std::optional<LineHeader> header = readHeader(unit, offsetSize, sections);
      if (header) runProgram(unit, *header, address, found);
    }
  } catch (const Malformed&) {
    // What was found before the table went wrong still stands.
  }
  if (!found.line || found.line->line <= 0 || found.line->file.empty()) return std::nullopt;
  return found.line;
}

}  // namespace quillmark::code_names
