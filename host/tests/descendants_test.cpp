// The processes under the host, ended and counted however they left it: a
// daemon whose middle process is still ending as they are looked for is
// counted all the same.

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "host/platform/process.h"

namespace quillmark::host::platform {
namespace {

// A daemon started the classic way, its middle process not waited for: as
// the host looks, the middle one may be about to fork, ending, or gone.
pid_t startDaemonNotWaitedFor() {
  const pid_t middle = fork();
  if (middle == 0) {
    setsid();
    if (fork() == 0) {
      pause();
      _exit(0);
    }
    _exit(0);
  }
  return middle;
}

TEST(Descendants, ADaemonIsCountedAndEndedWhateverItsMiddleProcessIsDoing) {
  keepDescendants();
  struct NoLongerSubreaper {
    ~NoLongerSubreaper() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
  } noLongerSubreaper;
  // Each try catches the middle process at another point of its life; in
  // the worst of them the first look at /proc finds it only ended.
  for (int attempt = 0; attempt < 100; ++attempt) {
    ASSERT_GT(startDaemonNotWaitedFor(), 0);
    const std::size_t left = endDescendants();
    // The daemon, and the middle process when it was caught before it ended.
    ASSERT_GE(left, 1u) << "attempt " << attempt;
    ASSERT_LE(left, 2u) << "attempt " << attempt;
    ASSERT_EQ(endDescendants(), 0u) << "attempt " << attempt << ": something outlived its end";
  }
}

TEST(Descendants, NothingStartedIsNothingLeft) { EXPECT_EQ(endDescendants(), 0u); }

}  // namespace
}  // namespace quillmark::host::platform
