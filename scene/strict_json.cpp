#include "scene/strict_json.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

#include "text/utf8.h"

namespace quillmark::scene {

namespace {

using nlohmann::json;

// Frees a parsed document from its leaves up (see JsonDocument). Recursive,
// as deep as the document's depth limit allows.
void tearDown(json& value) noexcept {
  if (value.is_array()) {
    auto& items = value.get_ref<json::array_t&>();
    while (!items.empty()) {
      tearDown(items.back());
      items.pop_back();
    }
  } else if (value.is_object()) {
    auto& members = value.get_ref<json::object_t&>();
    while (!members.empty()) {
      const auto last = std::prev(members.end());
      tearDown(last->second);
      members.erase(last);
    }
  }
}

// The ordinals, among the numbers of the text in order, of those written
// "-0": the parser reads them as the integer 0, losing the sign that "-0.0"
// keeps. Only the numbers before a parse error are ever asked about, and up
// to there the text is JSON, where a number is the only token holding '-'
// or a digit.
std::vector<std::size_t> negativeZeros(std::string_view text) {
  std::vector<std::size_t> found;
  std::size_t ordinal = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\') ++i;
      }
      ++i;
    } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
      const std::size_t start = i;
      while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) ||
                                 std::strchr("+-.eE", text[i]) != nullptr)) {
        ++i;
      }
      if (text.substr(start, i - start) == "-0") found.push_back(ordinal);
      ++ordinal;
    } else {
      ++i;
    }
  }
  return found;
}

// Builds the document as the parser reads it, refusing what a plain parse
// would let through: a key given twice in one object (the last one would
// win), nesting deeper than the limit, more values than the limit. Keeps "-0" negative. Stops at
// the first syntax error, keeping where and why.
class DocumentBuilder final : public json::json_sax_t {
 public:
  DocumentBuilder(JsonDocument& document, std::string_view text, std::string_view name,
                  JsonLimits limits)
      : document_(document), negativeZeros_(negativeZeros(text)), name_(name), limits_(limits) {}

  std::size_t errorAt = 0;  // 1-based byte just past what could not be read
  std::string errorWhy;     // the parser's exception message

  bool null() override { return place(nullptr); }
  bool boolean(bool value) override { return place(value); }
  bool number_integer(number_integer_t value) override { return number(value); }
  bool number_unsigned(number_unsigned_t value) override { return number(value); }
  bool number_float(number_float_t value, const string_t&) override { return number(value); }
  bool string(string_t& value) override { return place(std::move(value)); }
  bool binary(binary_t& value) override { return place(std::move(value)); }
  bool start_object(std::size_t) override { return open(json::value_t::object); }
  bool key(string_t& key) override {
    auto& members = open_.back().container->get_ref<json::object_t&>();
    const auto [member, added] = members.try_emplace(std::move(key));
    if (!added)
      throw JsonError(name_ + ": " + keyPath(pathOf(open_.size() - 1), member->first) +
                      ": duplicate key");
    member_ = &member->second;
    open_.back().key = &member->first;
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(json::value_t::array); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t position, const std::string&,
                   const json::exception& error) override {
    errorAt = position;
    errorWhy = error.what();
    return false;
  }

 private:
  template <typename Number>
  bool number(Number value) {
    const std::size_t ordinal = numbers_++;
    if (nextNegativeZero_ < negativeZeros_.size() && negativeZeros_[nextNegativeZero_] == ordinal) {
      ++nextNegativeZero_;
      return place(-0.0);
    }
    return place(value);
  }

  // The key path of the value about to be placed, made only when an error
  // names it: a path kept per level would copy every key once a level
  // below it, and one key may be most of the text.
  std::string nextPath() const {
    if (open_.empty()) return "";
    return pathOf(open_.size());
  }

  // The path of what the first `levels` open levels lead to: in an array the
  // item being read (the next, at the innermost level), in an object the
  // member whose key was read last.
  std::string pathOf(std::size_t levels) const {
    std::string path;
    for (std::size_t i = 0; i < levels; ++i) {
      const Level& level = open_[i];
      if (level.container->is_array()) {
        const std::size_t size = level.container->size();
        // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict, wrongly)
        // of "literal" + std::string inlined here.
        path += '[';
        path += std::to_string(i + 1 == open_.size() ? size : size - 1);
        path += ']';
      } else {
        path = keyPath(path, *level.key);
      }
    }
    return path;
  }

  template <typename Value>
  json* put(Value&& value) {
    if (++values_ > limits_.values) {
      const std::string path = nextPath();
      throw JsonError(name_ + ": " + (path.empty() ? "(top level)" : path) + ": more than " +
                      std::to_string(limits_.values) + " values");
    }
    if (open_.empty()) {
      document_.root = json(std::forward<Value>(value));
      return &document_.root;
    }
    json& parent = *open_.back().container;
    if (parent.is_array()) {
      parent.get_ref<json::array_t&>().emplace_back(std::forward<Value>(value));
      return &parent.get_ref<json::array_t&>().back();
    }
    *member_ = json(std::forward<Value>(value));
    return member_;
  }

  template <typename Value>
  bool place(Value&& value) {
    put(std::forward<Value>(value));
    return true;
  }

  bool open(json::value_t type) {
    if (open_.size() == limits_.depth) {
      const std::string path = nextPath();
      throw JsonError(name_ + ": " + (path.empty() ? "(top level)" : path) +
                      ": nested deeper than " + std::to_string(limits_.depth) + " levels");
    }
    open_.push_back(Level{put(type), nullptr});
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  JsonDocument& document_;
  std::vector<std::size_t> negativeZeros_;
  std::size_t nextNegativeZero_ = 0;
  std::size_t numbers_ = 0;
  std::size_t values_ = 0;
  std::string name_;
  JsonLimits limits_;
  struct Level {
    json* container;         // an array or object being read
    const std::string* key;  // an object's: the key read last, as the object holds it
  };
  std::vector<Level> open_;  // outermost first
  json* member_ = nullptr;   // the object member the next value goes to
};

// "NAME:LINE:COLUMN: not JSON: REASON" for the parser's message, which is
// "[json.exception...] REASON", and its position `byte`, which is 1-based
// and just past what could not be read.
[[noreturn]] void failNotJson(std::string_view text, std::string_view name, std::size_t byte,
                              std::string reason) {
  std::size_t line = 1;
  std::size_t column = 1;
  const std::size_t end = std::min<std::size_t>(byte > 0 ? byte - 1 : 0, text.size());
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  const std::size_t bracket = reason.find("] ");
  if (bracket != std::string::npos) reason = reason.substr(bracket + 2);
  // A parse error's reason starts "parse error at line L, column C: ".
  const std::size_t colon =
      reason.rfind("parse error", 0) == 0 ? reason.find(": ") : std::string::npos;
  if (colon != std::string::npos) reason = reason.substr(colon + 2);
  // The reason quotes what was read last, 'like this', which may be a
  // whole string or number of the text: cut it as keys are cut.
  const std::size_t open = reason.find('\'');
  const std::size_t close = reason.rfind('\'');
  if (open != std::string::npos && close > open + 1 + kMostShownBytes) {
    const std::string_view read = std::string_view(reason).substr(open + 1, close - open - 1);
    std::size_t kept = 0;
    while (kept < read.size()) {
      const std::size_t length = text::firstCharacter(read.substr(kept)).length;
      if (kept + length > kMostShownBytes) break;
      kept += length;
    }
    reason = reason.substr(0, open + 1 + kept) + "'...(" + std::to_string(read.size()) + " bytes)" +
             reason.substr(close + 1);
  }
  throw JsonError(std::string(name) + ":" + std::to_string(line) + ":" + std::to_string(column) +
                  ": not JSON: " + reason);
}

}  // namespace

JsonDocument::~JsonDocument() { tearDown(root); }

JsonDocument readStrictJson(std::string_view text, std::string_view name, JsonLimits limits) {
  JsonDocument document;
  DocumentBuilder builder(document, text, name, limits);
  if (!json::sax_parse(text, &builder)) {
    failNotJson(text, name, builder.errorAt, builder.errorWhy);
  }
  return document;
}

const char* jsonTypeName(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::object:
      return "an object";
    case json::value_t::array:
      return "an array";
    case json::value_t::string:
      return "a string";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
      return "a number";
    case json::value_t::binary:
      return "binary data";
    case json::value_t::discarded:
      return "nothing";
  }
  return "?";
}

std::string quotedText(std::string_view text) {
  std::string shown = "\"";
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t length = text::firstCharacter(text.substr(at)).length;
    const std::string character = json(std::string(text.substr(at, length)))
                                      .dump(-1, ' ', false, json::error_handler_t::replace);
    // Without its quotes.
    if (shown.size() - 1 + character.size() - 2 > kMostShownBytes) break;
    shown.append(character, 1, character.size() - 2);
    at += length;
  }
  shown += '"';
  if (at < text.size()) shown += "...(" + std::to_string(text.size()) + " bytes)";
  return shown;
}

std::string keyPath(const std::string& path, std::string_view key) {
  const bool plain = !key.empty() && key.size() <= kMostShownBytes &&
                     std::all_of(key.begin(), key.end(), [](char c) {
                       return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
                     });
  const std::string shown = plain ? std::string(key) : quotedText(key);
  return path.empty() ? shown : path + "." + shown;
}

}  // namespace quillmark::scene
