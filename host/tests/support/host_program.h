// Runs the real quillmark-host program, as a user would, and keeps what it
// printed: natively on Linux, and under Wine in the Windows build, where the
// test program is itself a Windows program.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillmark::host::test {

struct ProgramRun {
  int exitStatus = -1;  // on POSIX, 128 + the signal for one that ended by a signal
  std::string out;      // standard output
  std::string err;      // standard error
};

// One start of the program.
struct ProgramStart {
  std::string program = QUILLMARK_HOST_PROGRAM;
  std::vector<std::string> arguments;  // no shell sees them unquoted
  // Written to its standard input through a pipe; without it, standard
  // input is the null device.
  std::optional<std::string> input;
  // POSIX only: a command for sh in which `{command}` stands for the
  // program and its arguments, each quoted ("ulimit -v 1024 && {command}",
  // "{command} >/dev/full"); empty to start the program itself.
  std::string shell;
  std::string folder;  // the folder it runs in; empty for this process's
};

ProgramRun runProgram(const ProgramStart& start);

// quillmark-host with these arguments, in this process's folder.
ProgramRun runHost(const std::vector<std::string>& arguments);

// The broken module built from broken/NAME.cpp.
std::string brokenModule(const std::string& name);

// The library built from preload/NAME.cpp, to put before the C library
// (LD_PRELOAD); empty where those are not built (QUILLMARK_HAS_PRELOAD).
std::string preloadLibrary(const std::string& name);

// A file under the test's scratch folder holding `text`; returns its path.
std::string scratchFile(const std::string& name, const std::string& text);

// The file's bytes, as they are.
std::string fileBytes(const std::string& path);

// The file's bytes with "\r\n" read as "\n".
std::string readNormalised(const std::string& path);
// `text` with "\r\n" read as "\n", as a Windows program's text-mode streams
// write it.
std::string normalised(const std::string& text);

// The lines of `text`, without their "\n"; a last line without one counts.
std::vector<std::string> linesOf(const std::string& text);

}  // namespace quillmark::host::test
