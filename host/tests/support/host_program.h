// Runs the real quillmark-host program, as a user would, and keeps what it
// printed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quillmark::host::test {

struct ProgramRun {
  int exitStatus = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs quillmark-host with these arguments (no shell sees them unquoted).
ProgramRun runHost(const std::vector<std::string>& arguments);

// The same, with standard input read from what the shell command `input`
// writes (e.g. "cat FILE" or "head -c N /dev/zero").
ProgramRun runHostReading(const std::string& input, const std::vector<std::string>& arguments);

// The same, with the program's address space limited to `kibibytes` (the
// shell's `ulimit -v`), so that it runs out of memory.
ProgramRun runHostInMemory(std::size_t kibibytes, const std::vector<std::string>& arguments);

// The same, with the program started by another path (a link to it, say).
ProgramRun runHostAs(const std::string& program, const std::vector<std::string>& arguments);

// The same, with standard output sent as this shell redirection says
// (">/dev/full", ">&-"); `out` is then empty.
ProgramRun runHostWithOutput(const std::string& redirection,
                             const std::vector<std::string>& arguments);

// A file under the test's scratch folder holding `text`; returns its path.
std::string scratchFile(const std::string& name, const std::string& text);

// The file's bytes with "\r\n" read as "\n".
std::string readNormalised(const std::string& path);

}  // namespace quillmark::host::test
