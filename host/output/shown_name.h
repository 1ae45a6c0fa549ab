// How an error line shows a name or a value it quotes: a file's or module's
// name, a key, a word the user typed. Every error line shows them by this
// one rule, so that a name can neither break the line nor pass for the
// words around it.
#pragma once

#include <string>
#include <string_view>

namespace quillmark::host {

enum class Quotes {
  WhenNeeded,  // bare when it holds only printable text (a name before ": ")
  Always,      // always in quotes (a value within a sentence, where a space counts)
};

// `name` as an error line shows it: bare when plain and `quotes` allows it,
// otherwise in double quotes with control characters, quotes and backslashes
// escaped (\n, \t, \x1b, ...) and each byte that is not part of well-formed
// UTF-8 shown as \xNN. An empty name is always quoted.
std::string shownName(std::string_view name, Quotes quotes = Quotes::WhenNeeded);

}  // namespace quillmark::host
