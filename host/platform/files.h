// Files written in place of others: which file a name reaches, files created
// unnamed or marked temporary and then kept, their permissions, their way to
// the disk, and removing them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillmark::host::platform {

// Which file a name or descriptor reaches, whatever path named it: a hard
// link, a symbolic link and `./x` against `x` are the same file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};
// The file at `path`, links followed; nothing when there is none.
std::optional<FileIdentity> fileIdentity(const std::string& path);
// The file open as `descriptor`; nothing when the system will not tell.
std::optional<FileIdentity> descriptorIdentity(int descriptor);
// The descriptor a name stands for by itself rather than a file to replace
// (POSIX: /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N, or a
// symbolic link, or a chain of them, to one of these); nothing for any other
// name.
std::optional<int> namedDescriptor(const std::string& path);
// Whether `path` names something written to as it is rather than a file to
// replace: a device, a FIFO, a socket (Windows: NUL, CON, a named pipe).
bool namesDevice(const std::string& path);
// Opens the existing file at `path` for writing as it is, neither created
// nor emptied (a device, a FIFO); -1 with errno set otherwise.
int openForWriting(const std::string& path);
// Creates a file in `folder` that has no name yet, for writing; -1 with
// errno set, ENOTSUP where the system or its file system has none.
int createUnnamedFile(const std::string& folder);
// Gives the unnamed file open as `descriptor` the name `path`, which must
// not exist; false with errno set.
bool nameUnnamedFile(int descriptor, const std::string& path);
// Creates a file of that name that did not exist, for writing, marked to be
// removed by the system when the process ends however it ends (Windows: its
// delete disposition), until keepTemporaryFile; -1 with errno set otherwise.
// Where the system has no such mark (POSIX, which has unnamed files instead)
// a plain new file, which the program must remove itself.
int createTemporaryFile(const std::string& path);
// Takes the mark off the file createTemporaryFile made; false with errno
// set when it cannot.
bool keepTemporaryFile(int descriptor);
// Gives the file open as `descriptor` the permission bits of the file at
// `like` (and its owner, where this process may), so that a replaced file
// keeps them.
void copyPermissions(int descriptor, const std::string& like);
// Writes what the system holds of the file out to its disk; false with
// errno set when it cannot (a full disk found only now).
bool flushToDisk(int descriptor);
// Writing past a size limit (POSIX's RLIMIT_FSIZE) fails the write with a
// reason instead of ending the program.
void failWritesPastSizeLimit();
// Removes the file at `path`; what a signal handler may do.
void removeFile(const char* path) noexcept;

}  // namespace quillmark::host::platform
