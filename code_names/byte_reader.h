// Reading a file's bytes as the file says, never past them: the little-endian
// numbers, LEB128 numbers and strings of PE/COFF and DWARF, for the module
// readers in this folder. A read past the end, or a number too long, throws
// Malformed, which the readers catch at their entry: whatever a module file
// holds, reading it stops within its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillmark::code_names {

struct Malformed {};

class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes, std::size_t at = 0) : bytes_(bytes), at_(at) {
    if (at > bytes.size()) throw Malformed{};
  }

  std::size_t at() const { return at_; }
  std::size_t left() const { return bytes_.size() - at_; }
  bool atEnd() const { return at_ == bytes_.size(); }

  void seek(std::uint64_t at) {
    if (at > bytes_.size()) throw Malformed{};
    at_ = static_cast<std::size_t>(at);
  }
  void skip(std::uint64_t count) {
    if (count > left()) throw Malformed{};
    at_ += static_cast<std::size_t>(count);
  }
  std::string_view take(std::uint64_t count) {
    if (count > left()) throw Malformed{};
    const std::string_view taken = bytes_.substr(at_, static_cast<std::size_t>(count));
    at_ += static_cast<std::size_t>(count);
    return taken;
  }

  // An unsigned little-endian number of `size` bytes (at most 8).
  std::uint64_t number(std::size_t size) {
    const std::string_view bytes = take(size);
    std::uint64_t value = 0;
    for (std::size_t i = size; i-- > 0;)
      value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
  }
  std::uint8_t u8() { return static_cast<std::uint8_t>(number(1)); }
  std::uint16_t u16() { return static_cast<std::uint16_t>(number(2)); }
  std::uint32_t u32() { return static_cast<std::uint32_t>(number(4)); }
  std::uint64_t u64() { return number(8); }

  // LEB128: seven bits a byte, low first; more than ten bytes is no 64-bit
  // number.
  std::uint64_t uleb() {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 70; shift += 7) {
      const std::uint8_t byte = u8();
      if (shift < 64) value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
      if ((byte & 0x80) == 0) return value;
    }
    throw Malformed{};
  }
  std::int64_t sleb() {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 70; shift += 7) {
      const std::uint8_t byte = u8();
      if (shift < 64) value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
      if ((byte & 0x80) == 0) {
        if (shift + 7 < 64 && (byte & 0x40) != 0) value |= ~std::uint64_t{0} << (shift + 7);
        return static_cast<std::int64_t>(value);
      }
    }
    throw Malformed{};
  }

  // A string ended by a zero byte, without it.
  std::string_view cString() {
    const std::size_t end = bytes_.find('\0', at_);
    if (end == std::string_view::npos) throw Malformed{};
    const std::string_view text = bytes_.substr(at_, end - at_);
    at_ = end + 1;
    return text;
  }

 private:
  std::string_view bytes_;
  std::size_t at_;
};

// The zero-ended string at `offset` in a string section.
inline std::string_view stringAt(std::string_view section, std::uint64_t offset) {
  ByteReader reader(section);
  reader.seek(offset);
  return reader.cString();
}

}  // namespace quillmark::code_names
