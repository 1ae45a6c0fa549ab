/*
 * Opens a file for reading only when it is a regular file. It checks once by path before the open
 * and again on the descriptor after it. Each failure becomes an InputFileError whose kind says not
 * found, not a file, or a system error. The helpers in the anonymous namespace hide the Windows
 * and POSIX calls. read() builds on readSome, and readAt seeks first and then loops over read()
 * until the count is filled.
 */
#include "host/session/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace quillmark::host {

namespace {

std::string systemReason(int code) { return std::generic_category().message(code); }

#if defined(_WIN32)
int openForReading(const std::string& path) { return _open(path.c_str(), _O_RDONLY | _O_BINARY); }
bool isRegular(int descriptor, std::uint64_t& size) {
  struct _stati64 status {};
  if (_fstati64(descriptor, &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) return false;
  size = static_cast<std::uint64_t>(status.st_size);
  return true;
}
long long readSome(int descriptor, char* into, std::size_t capacity) {
  // _read takes an unsigned count, so one read is capped at 1 GiB and the caller may get a short
  // count.
  const unsigned chunk = capacity > (1u << 30) ? (1u << 30) : static_cast<unsigned>(capacity);
  return _read(descriptor, into, chunk);
}
bool seekTo(int descriptor, std::uint64_t offset) {
  return _lseeki64(descriptor, static_cast<long long>(offset), SEEK_SET) >= 0;
}
void closeFile(int descriptor) { _close(descriptor); }
#else
// Non-blocking, so that a name that turned into a FIFO since it was looked
// at cannot hold the open up; the status of what was opened decides.
int openForReading(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}
bool isRegular(int descriptor, std::uint64_t& size) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  size = static_cast<std::uint64_t>(status.st_size);
  return true;
}
long long readSome(int descriptor, char* into, std::size_t capacity) {
  ssize_t got;
  do {
    got = ::read(descriptor, into, capacity);
  } while (got < 0 && errno == EINTR);
  return got;
}
bool seekTo(int descriptor, std::uint64_t offset) {
  return ::lseek(descriptor, static_cast<off_t>(offset), SEEK_SET) >= 0;
}
void closeFile(int descriptor) { ::close(descriptor); }
#endif

}  // namespace

InputFile::InputFile(const std::string& path) {
  // The status first, so that a FIFO or device is refused without opening it.
  std::error_code error;
  // The overload that does not throw, so every failure goes through the error-code path below.
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error) {
    if (error == std::errc::no_such_file_or_directory) {
      // Worded from ENOENT itself, so a missing file reads the same here as when the open below
      // fails with ENOENT.
      throw InputFileError(InputFileError::Kind::NotFound, systemReason(ENOENT));
    }
    throw InputFileError(InputFileError::Kind::System, systemReason(error.value()));
  }
  switch (status.type()) {
    case std::filesystem::file_type::regular:
      break;
    case std::filesystem::file_type::directory:
      throw InputFileError(InputFileError::Kind::NotAFile, "is a directory");
    case std::filesystem::file_type::fifo:
      throw InputFileError(InputFileError::Kind::NotAFile, "is a FIFO");
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character:
      throw InputFileError(InputFileError::Kind::NotAFile, "is a device");
    case std::filesystem::file_type::socket:
      throw InputFileError(InputFileError::Kind::NotAFile, "is a socket");
    default:
      throw InputFileError(InputFileError::Kind::NotAFile, "is not a regular file");
  }
  descriptor_ = openForReading(path);
  if (descriptor_ < 0) {
    const int code = errno;
    throw InputFileError(
        code == ENOENT ? InputFileError::Kind::NotFound : InputFileError::Kind::System,
        systemReason(code));
  }
  // The second check is on what was actually opened, since the path may have changed between the
  // status call and the open. The descriptor is closed here because the constructor throws, so no
  // destructor runs.
  if (!isRegular(descriptor_, size_)) {
    closeFile(descriptor_);
    throw InputFileError(InputFileError::Kind::NotAFile, "is not a regular file");
  }
}

InputFile InputFile::standardInput() {
#if defined(_WIN32)
  // Bytes as they are: a scene's text is read the same on every platform.
  _setmode(0, _O_BINARY);
#endif
  return InputFile(0, 0, false);
}

InputFile::~InputFile() {
  // Standard input and moved-from objects (descriptor -1) are left open.
  if (owned_ && descriptor_ >= 0) closeFile(descriptor_);
}

InputFile::InputFile(InputFile&& other) noexcept
    : descriptor_(other.descriptor_), size_(other.size_), owned_(other.owned_) {
  // The source gives up its descriptor, so only one object ever closes it.
  other.descriptor_ = -1;
}

std::size_t InputFile::read(char* into, std::size_t capacity) {
  const long long got = readSome(descriptor_, into, capacity);
  if (got < 0) throw InputFileError(InputFileError::Kind::System, systemReason(errno));
  return static_cast<std::size_t>(got);
}

// Returns false on a failed seek or when end of file comes before `count` bytes, so a truncated
// file reads as a failed read. A read error still throws through read().
bool InputFile::readAt(std::uint64_t offset, void* into, std::size_t count) {
  if (!seekTo(descriptor_, offset)) return false;
  auto* bytes = static_cast<char*>(into);
  while (count > 0) {
    const std::size_t got = read(bytes, count);
    if (got == 0) return false;
    bytes += got;
    count -= got;
  }
  return true;
}

}  // namespace quillmark::host
