// What a test asks of text the scene reader refuses: the one line it says,
// reading it as "test.json". Tables of refusals are rows of Refusal.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace quillmark::scene {

struct Refusal {
  const char* name;  // the case's name in the test's
  const char* text;
  const char* says;  // all of the line after "test.json: "
  friend void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }
};

// The reader's error line for `text`, or "(read without error)".
std::string errorOf(const std::string& text);

// The one line the reader says for the row's text.
void expectRefusal(const Refusal& refusal);

}  // namespace quillmark::scene
