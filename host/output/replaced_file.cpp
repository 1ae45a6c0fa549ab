/*
 * Writes each output through a temporary file beside its target, which commit renames over the
 * target and the destructor otherwise removes. While one of eight slots is free, the file's path
 * goes into a fixed table with a flag, so that removePendingFiles, run from a signal handler, can
 * delete it without allocating. Commit and the destructor clear that flag again. A target that
 * exists and is not a regular file is written in place, and nothing is noted for it.
 */
#include "host/output/replaced_file.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/output/shown_name.h"
#include "host/platform/platform.h"

namespace quillmark::host {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string& target, const std::string& why) {
  throw OutputError(shownName(target) + ": cannot write: " + why);
}

// The temporary files not yet renamed or removed, kept where a signal
// handler can reach them without allocating.
constexpr std::size_t kMostPending = 8;
// A path this long or longer is not noted, which leaves room for its terminating zero.
constexpr std::size_t kLongestPath = 4096;
char pendingPaths[kMostPending][kLongestPath];
volatile sig_atomic_t pendingUsed[kMostPending];

int notePending(const std::string& path) {
  if (path.size() >= kLongestPath) return -1;
  for (std::size_t i = 0; i < kMostPending; ++i) {
    if (pendingUsed[i]) continue;
    std::memcpy(pendingPaths[i], path.c_str(), path.size() + 1);
    // The flag is set only after the copy, so a handler that sees it finds a whole path.
    pendingUsed[i] = 1;
    return static_cast<int>(i);
  }
  return -1;  // past the few a run writes: removed normally, not on a crash
}

void forgetPending(int slot) {
  if (slot >= 0) pendingUsed[slot] = 0;
}

bool isOtherThanRegularFile(const std::string& target) {
  std::error_code error;
  const fs::file_status status = fs::status(target, error);
  // A status error, such as a target that does not exist yet, counts as a regular file, so a
  // temporary file is made.
  return !error && fs::exists(status) && !fs::is_regular_file(status);
}

}  // namespace

void checkOutputPath(const std::string& target) {
  std::error_code error;
  if (fs::is_directory(target, error)) fail(target, "it is a directory");
  const fs::path folder = fs::path(target).parent_path();
  // An empty folder, as for a bare name like "out.txt", means the current folder and passes.
  if (!folder.empty() && !fs::is_directory(folder, error))
    fail(target, "no folder " + shownName(folder.string()));
}

ReplacedFile::ReplacedFile(std::string target) : target_(std::move(target)) {
  checkOutputPath(target_);
  if (isOtherThanRegularFile(target_)) {
    path_ = target_;
    return;
  }
  for (int attempt = 0;; ++attempt) {
    path_ =
        target_ + ".tmp-" + std::to_string(platform::processId()) + "-" + std::to_string(attempt);
    const int fd = platform::createNewFile(path_);
    if (fd >= 0) {
      platform::closeDescriptor(fd);
      pending_ = true;
      slot_ = notePending(path_);
      return;
    }
    // EEXIST means the name is taken, so the next attempt number is tried. After attempt 100, or
    // on any other error, construction throws with the system's reason.
    if (errno != EEXIST || attempt >= 100) fail(target_, std::strerror(errno));
  }
}

ReplacedFile::~ReplacedFile() {
  if (!pending_) return;
  std::remove(path_.c_str());
  forgetPending(slot_);
}

void ReplacedFile::commit() {
  if (!pending_) return;
  std::error_code error;
  fs::rename(path_, target_, error);
  if (error) fail(target_, error.message());
  pending_ = false;
  forgetPending(slot_);
}

void removePendingFiles() noexcept {
  for (std::size_t i = 0; i < kMostPending; ++i) {
    if (pendingUsed[i]) platform::removeFile(pendingPaths[i]);
  }
}

}  // namespace quillmark::host
