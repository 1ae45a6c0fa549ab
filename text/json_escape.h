// How an ASCII byte is written inside a JSON string, as nlohmann::json writes
// it: '"', '\\' and the control characters with a short escape take it
// ("\n"), the other control characters take \u00xx, and every other byte
// stands as itself. Every JSON text this system writes escapes by this.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace quillmark::text {

namespace detail {

struct JsonEscape {
  std::array<char, 6> bytes;
  std::size_t length;
};

constexpr std::array<JsonEscape, 0x80> kJsonEscapes = [] {
  constexpr char kHex[] = "0123456789abcdef";
  std::array<JsonEscape, 0x80> escapes{};
  for (std::size_t byte = 0; byte < 0x20; ++byte)
    escapes[byte] = {{'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]}, 6};
  const auto brief = [&](char byte, char letter) {
    escapes[static_cast<unsigned char>(byte)] = {{'\\', letter}, 2};
  };
  brief('\b', 'b');
  brief('\t', 't');
  brief('\n', 'n');
  brief('\f', 'f');
  brief('\r', 'r');
  brief('"', '"');
  brief('\\', '\\');
  return escapes;
}();

}  // namespace detail

// The most bytes jsonEscape gives for one byte.
inline constexpr std::size_t kLongestJsonEscape = 6;

// The escape of ASCII `byte` (below 0x80) inside a JSON string, or nothing
// when it stands as itself.
constexpr std::string_view jsonEscape(unsigned char byte) {
  const detail::JsonEscape& escape = detail::kJsonEscapes[byte];
  return {escape.bytes.data(), escape.length};
}

}  // namespace quillmark::text
