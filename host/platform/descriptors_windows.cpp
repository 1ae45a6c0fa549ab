// Descriptors on Windows: the C runtime's, beside the system's own standard
// handles.
#include <windows.h>
//

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "host/platform/descriptors.h"

namespace quillmark::host::platform {

int openForReading(const std::string& path) { return _open(path.c_str(), _O_RDONLY | _O_BINARY); }

int createNewFile(const std::string& path) {
  return _open(path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
}

std::optional<std::uint64_t> regularFileSize(int descriptor) {
  struct _stati64 status {};
  if (_fstati64(descriptor, &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(status.st_size);
}

long long readDescriptor(int descriptor, char* into, std::size_t capacity) {
  const unsigned chunk = capacity > (1u << 30) ? (1u << 30) : static_cast<unsigned>(capacity);
  return _read(descriptor, into, chunk);
}

long writeDescriptor(int descriptor, const char* data, std::size_t size) {
  return _write(descriptor, data, static_cast<unsigned>(size));
}

bool seekDescriptor(int descriptor, std::uint64_t offset) {
  return _lseeki64(descriptor, static_cast<long long>(offset), SEEK_SET) >= 0;
}

int duplicateDescriptor(int descriptor) {
  const int copy = _dup(descriptor);
  // The host's own: no child it starts inherits it (a check's child could
  // otherwise write into the validator's report).
  if (copy >= 0)
    SetHandleInformation(reinterpret_cast<HANDLE>(_get_osfhandle(copy)), HANDLE_FLAG_INHERIT, 0);
  return copy;
}

void closeDescriptor(int descriptor) { _close(descriptor); }

bool isTerminal(int descriptor) { return _isatty(descriptor) != 0; }

void setBinaryMode(int descriptor) { _setmode(descriptor, _O_BINARY); }

bool sendStandardOutputToStandardError() {
  if (_dup2(2, 1) < 0) return false;
  // The system's own standard handle too, which a child started from here
  // inherits.
  SetStdHandle(STD_OUTPUT_HANDLE, GetStdHandle(STD_ERROR_HANDLE));
  return true;
}

void writeStandardError(const char* text) noexcept {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(std::strlen(text)), &written,
            nullptr);
}

}  // namespace quillmark::host::platform
