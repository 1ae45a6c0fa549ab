#include "host/output/json_output.h"

#include <cstddef>
#include <utility>

#include "text/json_escape.h"
#include "text/utf8.h"

namespace quillmark::host {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// A stand-in for a byte while nlohmann parses: SOH, which JSON text can only
// hold escaped, then the byte's two hex digits; a SOH of the text itself is
// doubled.
constexpr char kStandIn = '\x01';

template <typename Json>
void write(std::string& into, const Json& value, int indent, int depth) {
  // Does nothing when indent is negative, so the whole value stays on one line.
  const auto newline = [&](int level) {
    if (indent < 0) return;
    into += '\n';
    into.append(static_cast<std::size_t>(indent * level), ' ');
  };
  if (value.is_object()) {
    if (value.empty()) {
      into += "{}";
      return;
    }
    into += '{';
    bool first = true;
    for (auto each = value.begin(); each != value.end(); ++each) {
      if (!first) into += ',';
      first = false;
      newline(depth + 1);
      into += jsonString(each.key());
      into += indent < 0 ? ":" : ": ";
      write(into, each.value(), indent, depth + 1);
    }
    newline(depth);
    into += '}';
  } else if (value.is_array()) {
    if (value.empty()) {
      into += "[]";
      return;
    }
    into += '[';
    bool first = true;
    for (const auto& each : value) {
      if (!first) into += ',';
      first = false;
      newline(depth + 1);
      write(into, each, indent, depth + 1);
    }
    newline(depth);
    into += ']';
  } else if (value.is_string()) {
    into += jsonString(value.template get_ref<const std::string&>());
  } else {
    // Numbers, booleans and null need no byte handling, so nlohmann's own dump is used for them.
    into += value.dump();
  }
}

bool isHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // Setting bit 0x20 lowercases an ASCII letter, so 'A' and 'a' both give 10.
  return (c | 0x20) - 'a' + 10;
}

// The text with each \udcNN (NN from 80) and each \u0001 inside a string
// made into escapes nlohmann takes: \u0001 followed by NN's digits, and
// \u0001\u0001.
std::string withStandIns(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool inString = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    // An escaped quote never toggles this, because the backslash branch below copies it together
    // with its backslash.
    if (c == '"') inString = !inString;
    if (!inString || c != '\\' || at + 1 >= text.size()) {
      out += c;
      continue;
    }
    const std::string_view rest = text.substr(at);
    const bool unicode = rest.size() >= 6 && rest[1] == 'u';
    if (unicode && (rest[2] | 0x20) == 'd' && (rest[3] | 0x20) == 'c' && isHex(rest[4]) &&
        isHex(rest[5]) && hexValue(rest[4]) >= 8) {
      out += "\\u0001";
      out += rest[4];
      out += rest[5];
    } else if (unicode && rest.substr(2, 4) == "0001") {
      out += "\\u0001\\u0001";
    } else {
      out.append(rest.substr(0, 2));
      ++at;
      continue;
    }
    // Together with the loop's own increment, this moves past all six characters of the escape
    // just replaced.
    at += 5;
  }
  return out;
}

// `text` with each stand-in made its byte again.
std::string withoutStandIns(const std::string& text) {
  std::string bytes;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != kStandIn || at + 1 >= text.size()) {
      bytes += text[at];
    } else if (text[at + 1] == kStandIn) {
      bytes += kStandIn;
      ++at;
    } else if (at + 2 < text.size()) {
      // For example, 0x01 followed by '9' and 'f' gives 9*16+15 = 0x9f.
      bytes += static_cast<char>(hexValue(text[at + 1]) * 16 + hexValue(text[at + 2]));
      at += 2;
    }
  }
  return bytes;
}

nlohmann::json restored(const nlohmann::json& value) {
  if (value.is_string()) return withoutStandIns(value.get<std::string>());
  if (value.is_array()) {
    nlohmann::json items = nlohmann::json::array();
    for (const auto& each : value) items.push_back(restored(each));
    return items;
  }
  if (value.is_object()) {
    nlohmann::json members = nlohmann::json::object();
    // Keys are restored as well, since jsonString escaped them the same way as values.
    for (const auto& [key, each] : value.items()) members[withoutStandIns(key)] = restored(each);
    return members;
  }
  return value;
}

}  // namespace

std::string jsonString(std::string_view bytes) {
  std::string out = "\"";
  for (std::size_t at = 0; at < bytes.size();) {
    const text::Utf8Character character = text::firstCharacter(bytes.substr(at));
    if (!character.wellFormed) {
      for (std::size_t i = 0; i < character.length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[at + i]);
        out += "\\udc";
        out += kHex[byte >> 4];
        out += kHex[byte & 0xf];
      }
      at += character.length;
      continue;
    }
    const auto byte = static_cast<unsigned char>(bytes[at]);
    // Only ASCII bytes can need escaping. Well-formed multibyte characters, and bytes with an
    // empty escape, are copied as they are.
    const std::string_view escape = byte < 0x80 ? text::jsonEscape(byte) : std::string_view();
    if (escape.empty()) {
      out.append(bytes.substr(at, character.length));
    } else {
      out += escape;
    }
    at += character.length;
  }
  return out + "\"";
}

std::string jsonText(const nlohmann::json& value, int indent) {
  std::string text;
  write(text, value, indent, 0);
  return text;
}

std::string jsonText(const nlohmann::ordered_json& value, int indent) {
  std::string text;
  write(text, value, indent, 0);
  return text;
}

std::optional<nlohmann::json> readJsonText(std::string_view text) {
  // Parsing does not throw: a parse error yields a discarded value, which is returned as nullopt.
  const nlohmann::json parsed = nlohmann::json::parse(withStandIns(text), nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  return restored(parsed);
}

}  // namespace quillmark::host
