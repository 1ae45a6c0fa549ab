/*
 * Runs a program to its end with its standard output and error sent to per-run scratch files, then
 * reads those files back into a ProgramRun. runHost sets only the arguments and leaves the program
 * at its default. The other helpers build the quoted command line that startAndWait uses, name
 * broken modules and preload libraries from build-time paths, and write scratch files. They also
 * turn "\r\n" into "\n" and split text into lines.
 */
#include "host/tests/support/host_program.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "host/platform/process.h"
#include "host/tests/support/program_start.h"
#include "text/command_line_word.h"

namespace quillmark::host::test {

namespace {

// Where a run's standard output and error are kept while it runs: files, not
// pipes, so that a process the program leaves behind holding them cannot
// keep the test waiting. Tests run in parallel processes: named by process.
struct Captures {
  std::string out;
  std::string err;
  // The atomic counter keeps names apart within one process, and the process id keeps parallel
  // test processes apart: process 4321's third run gets captures/4321-2.out and
  // captures/4321-2.err.
  Captures() {
    static std::atomic<int> runs{0};
    const std::string folder = std::string(QUILLMARK_TEST_SCRATCH_DIR) + "/captures";
    std::filesystem::create_directories(folder);
    const long process = static_cast<long>(platform::processId());
    const std::string stem = folder + "/" + std::to_string(process) + "-" + std::to_string(runs++);
    out = stem + ".out";
    err = stem + ".err";
  }
  // Removal errors are ignored, so these removals cannot throw while an exception is leaving
  // runProgram; a file that was never made is no error.
  ~Captures() {
    std::error_code ignored;
    std::filesystem::remove(out, ignored);
    std::filesystem::remove(err, ignored);
  }
};

}  // namespace

// The program comes first, then each argument, each quoted by commandLineWord and joined by single
// spaces.
std::string commandLine(const ProgramStart& start) {
  std::string line = text::commandLineWord(start.program);
  for (const std::string& argument : start.arguments) line += " " + text::commandLineWord(argument);
  return line;
}

// Binary mode means no newline translation; a file that cannot be opened gives an empty string.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Captures lives until the return, so both files are read before its destructor deletes them.
ProgramRun runProgram(const ProgramStart& what) {
  const Captures captures;
  ProgramRun run;
  run.exitStatus = startAndWait(what, captures.out, captures.err);
  run.out = fileBytes(captures.out);
  run.err = fileBytes(captures.err);
  return run;
}

ProgramRun runHost(const std::vector<std::string>& arguments) {
  ProgramStart start;
  start.arguments = arguments;
  return runProgram(start);
}

std::string brokenModule(const std::string& name) {
  return std::string(QUILLMARK_BROKEN_MODULE_DIR) + "/broken_" + name + QUILLMARK_MODULE_SUFFIX;
}

// The ".so" name is built only when QUILLMARK_HAS_PRELOAD is true; otherwise the result is empty.
std::string preloadLibrary(const std::string& name) {
  return QUILLMARK_HAS_PRELOAD ? std::string(QUILLMARK_PRELOAD_DIR) + "/" + name + ".so" : "";
}

std::string scratchFile(const std::string& name, const std::string& text) {
  std::filesystem::create_directories(QUILLMARK_TEST_SCRATCH_DIR);
  const std::string path = std::string(QUILLMARK_TEST_SCRATCH_DIR) + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string readNormalised(const std::string& path) { return normalised(fileBytes(path)); }

// Only a "\r" directly before "\n" is dropped; a lone or final "\r" stays, so "a\r\nb\r" becomes
// "a\nb\r".
std::string normalised(const std::string& text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    result += text[i];
  }
  return result;
}

// getline drops each "\n", and a final "\n" adds no empty line, so "a\nb\n" and "a\nb" both give
// two lines.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace quillmark::host::test
