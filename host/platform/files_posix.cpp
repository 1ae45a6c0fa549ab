// Files on a POSIX system (Linux): stat, O_TMPFILE files named by linkat,
// fsync.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <system_error>

#include "host/platform/descriptors.h"
#include "host/platform/files.h"

namespace quillmark::host::platform {

namespace {

FileIdentity identityOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// N from "PREFIX" + digits; nothing when the rest is not a plain number.
std::optional<int> numberAfter(const std::string& path, const std::string& prefix) {
  if (path.size() <= prefix.size() || path.size() > prefix.size() + 9 ||
      path.compare(0, prefix.size(), prefix) != 0) {
    return std::nullopt;
  }
  int number = 0;
  for (std::size_t i = prefix.size(); i < path.size(); ++i) {
    if (path[i] < '0' || path[i] > '9') return std::nullopt;
    number = number * 10 + (path[i] - '0');
  }
  return number;
}

// The descriptor a name stands for by itself.
std::optional<int> descriptorOfName(const std::string& path) {
  if (path == "/dev/stdin") return 0;
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  if (const auto number = numberAfter(path, "/dev/fd/")) return number;
  return numberAfter(path, "/proc/self/fd/");
}

// As many links as the system follows in one path.
constexpr int kMostLinks = 40;

}  // namespace

std::optional<FileIdentity> fileIdentity(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return identityOf(status);
}

std::optional<FileIdentity> descriptorIdentity(int descriptor) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) return std::nullopt;
  return identityOf(status);
}

std::optional<int> namedDescriptor(const std::string& path) {
  // A symbolic link of the user's to one of these names means the
  // descriptor the caller gave, not whatever this process has made of it
  // since (its standard output goes to standard error while a module runs):
  // so the links are followed here, by name, and never by the system.
  std::filesystem::path at = path;
  for (int link = 0; link <= kMostLinks; ++link) {
    if (const auto named = descriptorOfName(at.string())) return named;
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(at, error))) break;
    const std::filesystem::path target = std::filesystem::read_symlink(at, error);
    if (error) break;
    at = (target.is_absolute() ? target : at.parent_path() / target).lexically_normal();
  }
  return std::nullopt;
}

bool namesDevice(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

int openForWriting(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
}

int createUnnamedFile(const std::string& folder) {
#ifdef O_TMPFILE
  const int descriptor = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  // A file system without unnamed files says so in one of these ways.
  if (descriptor < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
    errno = ENOTSUP;
  return descriptor;
#else
  (void)folder;
  errno = ENOTSUP;
  return -1;
#endif
}

bool nameUnnamedFile(int descriptor, const std::string& path) {
  // AT_EMPTY_PATH needs a privilege; the descriptor's /proc link does not.
  const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  const int viaProc = errno;
  if (::linkat(descriptor, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return true;
  errno = viaProc;
  return false;
}

int createTemporaryFile(const std::string& path) { return createNewFile(path); }

bool keepTemporaryFile(int) { return true; }

void copyPermissions(int descriptor, const std::string& like) {
  struct stat status {};
  if (::stat(like.c_str(), &status) != 0) return;
  // The owner first: changing it may clear set-user-ID bits that fchmod
  // then puts back.
  if (::fchown(descriptor, status.st_uid, status.st_gid) != 0) {
    // Not ours to give away: the file becomes ours, as any rewrite makes it.
  }
  ::fchmod(descriptor, status.st_mode & 07777);
}

bool flushToDisk(int descriptor) { return ::fsync(descriptor) == 0 || errno == EINVAL; }

void failWritesPastSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }

void removeFile(const char* path) noexcept { ::unlink(path); }

}  // namespace quillmark::host::platform
