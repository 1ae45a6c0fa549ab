// The JSON the program prints with --json (profile's figures, validate's
// report, info's descriptor), and reads back from a validate child. Paths
// and names in it are the user's bytes, which need not be UTF-8: every
// string, key or value, is written as the JSON string of its bytes, by one
// rule, so that a reader gets the very path back rather than an error
// line's quoted form or a U+FFFD in place of a byte.
//
// The rule: well-formed UTF-8 as it is, with `"`, `\` and control
// characters escaped as nlohmann's dump escapes them; each byte of a
// stretch that is not well-formed UTF-8 as the escape of a lone low
// surrogate, \udcNN for the byte 0xNN (0x80 to 0xff): the convention of
// Python's "surrogateescape", so os.fsencode(json.loads(text)) gives the
// bytes back. Strict parsers (nlohmann among them) refuse a lone
// surrogate; readJsonText is ours.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace quillmark::host {

// `bytes` as a JSON string literal, quotes included, by the rule above.
std::string jsonString(std::string_view bytes);

// `value` as JSON text: nlohmann's dump, on one line (`indent` -1) or
// indented by `indent` spaces, but with every string written by jsonString.
std::string jsonText(const nlohmann::json& value, int indent = -1);
std::string jsonText(const nlohmann::ordered_json& value, int indent = -1);

// Parses text jsonText wrote, giving every string its bytes again;
// nullopt when it is not JSON.
std::optional<nlohmann::json> readJsonText(std::string_view text);

}  // namespace quillmark::host
