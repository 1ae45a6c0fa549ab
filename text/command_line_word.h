// A text as one word of a command line on this system, quoted so that the
// program started reads it back unchanged: what every line that offers a
// command to run (a reproduce line, an address for addr2line) writes.
#pragma once

#include <string>

namespace quillmark::text {

// `text` as one word of a command line in this platform's shell: POSIX
// shell quoting, or the quoting the Windows C runtime reads back.
std::string commandLineWord(const std::string& text);

}  // namespace quillmark::text
