// Starting the program under test and waiting for it, one source per
// platform: its standard output and error go to the files named, its
// standard input is the start's input (fed through a pipe) or nothing.
#pragma once

#include <string>

#include "host/tests/support/host_program.h"

namespace quillmark::host::test {

// The start's program and arguments as one command line, each word quoted
// as the program's own command line would read it back.
std::string commandLine(const ProgramStart& start);

// Runs `start` to its end; its exit status, or 128 + the signal that ended it.
int startAndWait(const ProgramStart& start, const std::string& outPath, const std::string& errPath);

}  // namespace quillmark::host::test
