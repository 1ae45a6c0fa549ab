// Files on Windows: the file index of a handle, files marked for deletion
// until kept, _commit.
#include <windows.h>
//

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdint>

#include "host/platform/files.h"

namespace quillmark::host::platform {

namespace {

std::optional<FileIdentity> identityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &information))
    return std::nullopt;
  FileIdentity identity;
  identity.device = information.dwVolumeSerialNumber;
  identity.file =
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  return identity;
}

}  // namespace

std::optional<FileIdentity> fileIdentity(const std::string& path) {
  // Opened for neither reading nor writing, a folder too, sharing all.
  HANDLE handle =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileIdentity> identity = identityOfHandle(handle);
  CloseHandle(handle);
  return identity;
}

std::optional<FileIdentity> descriptorIdentity(int descriptor) {
  return identityOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)));
}

std::optional<int> namedDescriptor(const std::string&) { return std::nullopt; }

bool namesDevice(const std::string& path) {
  // Which the file system cannot tell: NUL and CON are in every folder, and
  // no folder holds them.
  const HANDLE handle =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(handle);
  CloseHandle(handle);
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

int openForWriting(const std::string& path) { return _open(path.c_str(), _O_WRONLY | _O_BINARY); }

int createUnnamedFile(const std::string&) {
  errno = ENOTSUP;
  return -1;
}

bool nameUnnamedFile(int, const std::string&) {
  errno = ENOTSUP;
  return false;
}

namespace {

// The errno value nearest to Windows error `code`.
int errnoOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    default:
      return EIO;
  }
}

// Marks the file open as `handle` to be removed once the last handle to it
// closes, or takes the mark off.
bool markForRemoval(HANDLE handle, bool remove) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = remove ? TRUE : FALSE;
  if (SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition))
    return true;
  errno = errnoOf(GetLastError());
  return false;
}

}  // namespace

int createTemporaryFile(const std::string& path) {
  const HANDLE handle =
      CreateFileA(path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = errnoOf(GetLastError());
    return -1;
  }
  // Marked at once: however the process ends from here, a crash or Ctrl-C
  // included, the system removes the file as it closes the handle.
  if (!markForRemoval(handle, true)) {
    const int reason = errno;
    CloseHandle(handle);
    DeleteFileA(path.c_str());
    errno = reason;
    return -1;
  }
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (descriptor < 0) CloseHandle(handle);  // and so removes it
  return descriptor;
}

bool keepTemporaryFile(int descriptor) {
  return markForRemoval(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)), false);
}

// A new file gets the folder's inherited access list, as the replaced one
// had; the read-only attribute, Windows' one permission bit, refuses the
// replacement instead.
void copyPermissions(int, const std::string&) {}

bool flushToDisk(int descriptor) { return _commit(descriptor) == 0; }

void failWritesPastSizeLimit() {}

void removeFile(const char* path) noexcept { _unlink(path); }

}  // namespace quillmark::host::platform
