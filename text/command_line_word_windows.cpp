// A command-line word for Windows: double quotes, with backslashes doubled
// before a quote as the C runtime's reading of a command line wants.
#include "text/command_line_word.h"

namespace quillmark::text {

std::string commandLineWord(const std::string& text) {
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : text) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      quoted.append(backslashes * 2 + 1, '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

}  // namespace quillmark::text
