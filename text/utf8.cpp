#include "text/utf8.h"

#include <cstddef>

namespace quillmark::text {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

void appendUtf8(std::string& text, unsigned codePoint) {  // U+0800..U+FFFF only
  text += static_cast<char>(0xE0 | (codePoint >> 12));
  text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
  text += static_cast<char>(0x80 | (codePoint & 0x3F));
}

// How many bytes a character starting with `lead` has, or 0 if no character
// starts with it; and the range its second byte must lie in, which rules out
// overlong forms, surrogates and code points past U+10FFFF.
struct Lead {
  std::size_t length;
  unsigned char secondLow, secondHigh;
};

Lead leadOf(unsigned char byte) {
  if (byte < 0x80) return {1, 0, 0};
  if (byte < 0xC2) return {0, 0, 0};
  if (byte < 0xE0) return {2, 0x80, 0xBF};
  if (byte == 0xE0) return {3, 0xA0, 0xBF};
  if (byte == 0xED) return {3, 0x80, 0x9F};
  if (byte < 0xF0) return {3, 0x80, 0xBF};
  if (byte == 0xF0) return {4, 0x90, 0xBF};
  if (byte < 0xF4) return {4, 0x80, 0xBF};
  if (byte == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

Utf8Character firstCharacter(std::string_view bytes) {
  const Lead lead = leadOf(static_cast<unsigned char>(bytes.front()));
  if (lead.length == 0) return {1, false};
  // The longest well-formed start of a character from here.
  std::size_t good = 1;
  while (good < lead.length && good < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[good]);
    const unsigned char low = good == 1 ? lead.secondLow : 0x80;
    const unsigned char high = good == 1 ? lead.secondHigh : 0xBF;
    if (byte < low || byte > high) break;
    ++good;
  }
  return {good, good == lead.length};  // a byte that broke it starts afresh
}

std::string validUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    const Utf8Character character = firstCharacter(bytes.substr(at));
    if (character.wellFormed) {
      text.append(bytes.substr(at, character.length));
    } else {
      text += kReplacement;
    }
    at += character.length;
  }
  return text;
}

std::string drawableText(std::string_view bytes) {
  const std::string utf8 = validUtf8(bytes);
  std::string text;
  text.reserve(utf8.size());
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) {
      appendUtf8(text, 0x2400 + byte);
    } else if (byte == 0x7F) {
      appendUtf8(text, 0x2421);
    } else {
      text += c;
    }
  }
  return text;
}

}  // namespace quillmark::text
