// The state a module shares with the host in one process, read and put
// back: the standard descriptors, the working directory, the file mode
// creation mask, the environment, and how each signal is handled and which
// are blocked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/platform/files.h"

namespace quillmark::host::platform {

// Takes each of descriptors 0, 1 and 2 that is not open at start with the
// null device, opened the other way round (standard input for writing, the
// outputs for reading), so that reading or writing it fails as on a closed
// descriptor while no file the program opens can take its number.
void occupyClosedStandardDescriptors();
// What descriptor `descriptor` is open to, told apart from what another
// open gave (POSIX: the file's device and number; Windows: the system's
// handle); nothing when it is not open.
std::optional<FileIdentity> openedAs(int descriptor);
// Makes `descriptor` another descriptor for what `kept` is open to; false
// when it cannot.
bool reopenAs(int kept, int descriptor);

// The working directory, as a path; empty when the system will not tell.
std::string workingDirectory();
bool setWorkingDirectory(const std::string& path);
// The file mode creation mask (the umask).
unsigned fileCreationMask();
// The environment, "NAME=value" each, in the order the process holds it.
std::vector<std::string> environmentEntries();

// How this process handles one signal: enough to put it back as it was.
struct SignalHandling {
  std::uintptr_t handler = 0;  // the function, or the system's default or ignore
  std::uint64_t flags = 0;
  std::uint64_t blockedWhileHandled = 0;  // bit N-1 for signal N
  bool operator==(const SignalHandling&) const = default;
};
// The signals a handler can be set for, from 1 up. On Windows, which has no
// signal a module could take from the host, there is one: the process's
// unhandled-exception filter, which reports the host's crashes.
int signalCount();
// Whether `handling` is the system's default.
bool isDefaultHandling(const SignalHandling& handling);
SignalHandling signalHandling(int signal);
void setSignalHandling(int signal, const SignalHandling& handling);
// The signals this thread blocks: bit N-1 for signal N.
std::uint64_t blockedSignals();
void setBlockedSignals(std::uint64_t blocked);
// "SIGINT" and so on; the number for a signal without an abbreviation.
std::string signalName(int signal);

}  // namespace quillmark::host::platform
