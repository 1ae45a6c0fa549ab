/*
 * Decides whether a name can be shown bare, and otherwise quotes it. Bytes that are not
 * well-formed UTF-8 are escaped one by one as \xNN. Quotes, backslashes and control characters get
 * named escapes or \xNN.
 */
#include "host/output/shown_name.h"

#include <cstddef>

#include "text/utf8.h"

namespace quillmark::host {

namespace {

bool isControl(unsigned char byte) { return byte < 0x20 || byte == 0x7f; }

// Whether `name` can stand bare: printable UTF-8 with nothing that could be
// taken for the quotes around it.
bool isPlain(std::string_view name) {
  // An empty name is never plain, so it shows as "".
  if (name.empty()) return false;
  for (std::size_t at = 0; at < name.size();) {
    const auto byte = static_cast<unsigned char>(name[at]);
    // Only each character's first byte is tested: in well-formed UTF-8 the rest are 0x80 or above
    // and could never match.
    if (isControl(byte) || byte == '"' || byte == '\\') return false;
    const text::Utf8Character character = text::firstCharacter(name.substr(at));
    if (!character.wellFormed) return false;
    at += character.length;
  }
  return true;
}

void appendEscapedByte(std::string& shown, unsigned char byte) {
  constexpr char kHex[] = "0123456789abcdef";
  shown += "\\x";
  shown += kHex[byte >> 4];
  // High nibble, then low: the byte 0x1b becomes \x1b.
  shown += kHex[byte & 0xf];
}

}  // namespace

std::string shownName(std::string_view name, Quotes quotes) {
  if (quotes == Quotes::WhenNeeded && isPlain(name)) return std::string(name);
  std::string shown = "\"";
  for (std::size_t at = 0; at < name.size();) {
    const text::Utf8Character character = text::firstCharacter(name.substr(at));
    if (!character.wellFormed) {
      // Bytes that are not text are shown as bytes, never passed to the
      // terminal raw.
      for (std::size_t i = 0; i < character.length; ++i)
        appendEscapedByte(shown, static_cast<unsigned char>(name[at + i]));
      at += character.length;
      continue;
    }
    const auto byte = static_cast<unsigned char>(name[at]);
    switch (byte) {
      case '"':
        shown += "\\\"";
        break;
      case '\\':
        shown += "\\\\";
        break;
      case '\n':
        shown += "\\n";
        break;
      case '\r':
        shown += "\\r";
        break;
      case '\t':
        shown += "\\t";
        break;
      default:
        // Other control bytes, 0x7f included, become \xNN, so escape shows as \x1b.
        if (isControl(byte)) {
          appendEscapedByte(shown, byte);
        } else {
          // Printable characters, multibyte ones whole, pass unchanged.
          shown.append(name.substr(at, character.length));
        }
    }
    at += character.length;
  }
  return shown + "\"";
}

}  // namespace quillmark::host
