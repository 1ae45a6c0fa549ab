#include "host/output/shown_name.h"

#include <algorithm>

namespace quillmark::host {

std::string shownName(std::string_view name, Quotes quotes) {
  const bool plain = quotes == Quotes::WhenNeeded && !name.empty() &&
                     name.find_first_of("\"\\") == std::string_view::npos &&
                     std::none_of(name.begin(), name.end(), [](char c) {
                       const auto byte = static_cast<unsigned char>(c);
                       return byte < 0x20 || byte == 0x7f;
                     });
  if (plain) return std::string(name);
  std::string shown = "\"";
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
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
        if (byte < 0x20 || byte == 0x7f) {
          constexpr char kHex[] = "0123456789abcdef";
          shown += "\\x";
          shown += kHex[byte >> 4];
          shown += kHex[byte & 0xf];
        } else {
          shown += c;
        }
    }
  }
  return shown + "\"";
}

}  // namespace quillmark::host
