#include "host/output/pending_files.h"

#include <csignal>
#include <cstring>
#include <filesystem>

#include "host/platform/files.h"
#include "host/platform/process.h"

namespace quillmark::host {

namespace {

namespace fs = std::filesystem;

// The temporary files not yet renamed or removed, kept where a signal
// handler can reach them without allocating.
constexpr std::size_t kMostPending = 8;
constexpr std::size_t kLongestPath = 4096;
char pendingPaths[kMostPending][kLongestPath];
volatile sig_atomic_t pendingUsed[kMostPending];

}  // namespace

std::string temporaryPath(const std::string& folder, int attempt) {
  const std::string name = ".quillmark-" + std::to_string(platform::processId()) + "-" +
                           std::to_string(attempt) + ".tmp";
  return folder.empty() ? name : (fs::path(folder) / name).string();
}

int notePendingFile(const std::string& path) {
  if (path.size() >= kLongestPath) return -1;
  for (std::size_t i = 0; i < kMostPending; ++i) {
    if (pendingUsed[i]) continue;
    std::memcpy(pendingPaths[i], path.c_str(), path.size() + 1);
    pendingUsed[i] = 1;
    return static_cast<int>(i);
  }
  return -1;  // past the few a run writes: removed normally, not on a crash
}

void forgetPendingFile(int slot) {
  if (slot >= 0) pendingUsed[slot] = 0;
}

void removePendingFiles() noexcept {
  for (std::size_t i = 0; i < kMostPending; ++i) {
    if (pendingUsed[i]) platform::removeFile(pendingPaths[i]);
  }
}

}  // namespace quillmark::host
