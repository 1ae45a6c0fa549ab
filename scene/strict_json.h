// JSON read strictly, for text a person wrote: a key given twice in one
// object is refused rather than the last one winning, nesting is limited,
// "-0" stays negative zero as "-0.0" does, and every error is one line
// naming the text and where in it the problem is (a key path, or the line
// and column of text that is not JSON). Knows JSON alone, not what the
// document means.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace quillmark::scene {

// Text that is not strict JSON: "NAME: PATH: WHY" or
// "NAME:LINE:COLUMN: not JSON: WHY".
class JsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A parsed document. Frees itself from its leaves up: nlohmann's own
// destructor first allocates a list of the children of what it destroys, so
// unwinding from an out-of-memory error through it would end the program;
// emptied this way, each value is freed holding no children and allocates
// nothing.
struct JsonDocument {
  nlohmann::json root;
  JsonDocument() = default;
  JsonDocument(JsonDocument&& other) noexcept : root(std::move(other.root)) {}
  JsonDocument(const JsonDocument&) = delete;
  JsonDocument& operator=(const JsonDocument&) = delete;
  JsonDocument& operator=(JsonDocument&&) = delete;
  ~JsonDocument();
};

// How much a document may hold: parsed, each value costs far more memory
// than its text, so the count of values bounds the memory a document takes.
struct JsonLimits {
  std::size_t depth;   // arrays and objects nest at most this deep
  std::size_t values;  // values of any kind, arrays and objects included
};

// Parses `text`, which errors call `name` (shown as given), within `limits`.
// Throws JsonError; running out of memory throws std::bad_alloc with
// whatever was parsed already freed.
JsonDocument readStrictJson(std::string_view text, std::string_view name, JsonLimits limits);

// What a value is, as an error says it: "a string", "an object", ...
const char* jsonTypeName(const nlohmann::json& value);

// How much of a key or a value an error line shows, in bytes of the line:
// a longer one is cut at a character, closed and followed by its size in
// bytes, `"aaaa"...(16776816 bytes)`, so that a 16 MiB key gives a short line.
inline constexpr std::size_t kMostShownBytes = 32;
// The most bytes of an error line after the text's name: with keys and
// values cut, a path at the deepest nesting and the longest reason fit.
inline constexpr std::size_t kMostErrorBytes = 4096;

// Text (well-formed UTF-8) as a JSON string literal, so that an error stays
// one line whatever the text holds; cut as kMostShownBytes says.
std::string quotedText(std::string_view text);

// `key` of the object at `path` as an error names it: the key bare when it
// is a short plain word, quoted (and cut) otherwise, after a "." when the
// path is not empty.
std::string keyPath(const std::string& path, std::string_view key);

}  // namespace quillmark::scene
