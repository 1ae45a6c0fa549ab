// What the readers' fuzz harnesses ask of every error they are given: one
// line of text that starts with the input's name, as a person reading the
// program's output needs it, and no longer than the reader's bound.
#pragma once

#include <string_view>

#include "scene/strict_json.h"

namespace quillmark::fuzz {

// What is wrong with `message` as an error about the input `name`, or
// nullptr when nothing is.
inline const char* errorLineProblem(std::string_view message, std::string_view name) {
  if (message.substr(0, name.size()) != name || message.substr(name.size(), 1) != ":") {
    return "error does not start with the input's name";
  }
  if (message.size() > name.size() + scene::kMostErrorBytes) {
    return "error is longer than kMostErrorBytes after the input's name";
  }
  for (char c : message) {
    if (static_cast<unsigned char>(c) < 0x20) return "error is not one line of text";
  }
  return nullptr;
}

}  // namespace quillmark::fuzz
