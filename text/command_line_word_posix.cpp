// A command-line word for a POSIX shell: single quotes, each quote in the
// text closed, escaped and opened again.
#include "text/command_line_word.h"

namespace quillmark::text {

std::string commandLineWord(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace quillmark::text
