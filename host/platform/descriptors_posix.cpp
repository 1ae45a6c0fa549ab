// Descriptors on a POSIX system: open, read, write and their kin.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/platform/descriptors.h"

namespace quillmark::host::platform {

int openForReading(const std::string& path) {
  // O_NONBLOCK keeps a FIFO without a writer from blocking the open. O_NOCTTY keeps a terminal
  // from becoming the controlling terminal. O_CLOEXEC keeps the descriptor from children.
  return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

int createNewFile(const std::string& path) {
  // O_EXCL fails with EEXIST when the name exists, which ReplacedFile relies on to try the next
  // name. The mode 0666 is then narrowed by the umask.
  return ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
}

std::optional<std::uint64_t> regularFileSize(int descriptor) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(status.st_size);
}

long long readDescriptor(int descriptor, char* into, std::size_t capacity) {
  ssize_t got;
  do {
    got = ::read(descriptor, into, capacity);
  } while (got < 0 && errno == EINTR);
  return got;
}

long writeDescriptor(int descriptor, const char* data, std::size_t size) {
  return ::write(descriptor, data, size);
}

bool seekDescriptor(int descriptor, std::uint64_t offset) {
  return ::lseek(descriptor, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

// The lowest free descriptor, marked close-on-exec.
int duplicateDescriptor(int descriptor) { return ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0); }

void closeDescriptor(int descriptor) { ::close(descriptor); }

bool isTerminal(int descriptor) { return ::isatty(descriptor) != 0; }

void setBinaryMode(int) {}

bool sendStandardOutputToStandardError() { return ::dup2(STDERR_FILENO, STDOUT_FILENO) >= 0; }

void writeStandardError(const char* text) noexcept {
  // Both write and strlen are async-signal-safe; a short or failed write is ignored.
  ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
  (void)ignored;
}

}  // namespace quillmark::host::platform
