// The host's platform layer on the system the tests run on (natively, and
// under Wine for the Windows build): the same answers from either source.

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "host/platform/descriptors.h"
#include "host/platform/files.h"
#include "host/platform/module.h"
#include "host/platform/process.h"

namespace quillmark::test {
namespace {

namespace platform = host::platform;

// The stem check holds on both builds, since stem drops any ".exe".
TEST(PlatformTest, ProgramPathNamesThisTestProgram) {
  const std::filesystem::path program = platform::programPath();
  EXPECT_TRUE(program.is_absolute()) << program;
  EXPECT_EQ(program.stem().string(), "platform_tests");
  EXPECT_TRUE(std::filesystem::is_regular_file(program)) << program;
}

// The other thread sets started and then waits on done, so the second count is taken while that
// thread certainly exists.
TEST(PlatformTest, ThreadCountSeesAThreadWhileItRuns) {
  const std::size_t before = platform::threadCount();
  EXPECT_GT(before, 0u);
  std::mutex mutex;
  std::condition_variable changed;
  bool started = false;
  bool done = false;
  std::thread other([&] {
    std::unique_lock lock(mutex);
    started = true;
    changed.notify_all();
    changed.wait(lock, [&] { return done; });
  });
  {
    std::unique_lock lock(mutex);
    // Waiting for started is what makes the thread certain to be running before threadCount is
    // asked again.
    changed.wait(lock, [&] { return started; });
  }
  EXPECT_GT(platform::threadCount(), before);
  {
    const std::lock_guard lock(mutex);
    // done is set under the lock before the notify, so the waiting thread cannot miss it. join
    // ends the thread before the locals it captured by reference go away.
    done = true;
  }
  changed.notify_all();
  other.join();
}

// The error must carry the loader's reason without repeating the path. isModuleLoaded must also
// say no for a name that was never loaded.
TEST(PlatformTest, AMissingModuleIsRefusedWithTheLoadersReasonNotItsPath) {
  const std::string path = "no-such-module-of-platform-tests";
  std::string error;
  EXPECT_EQ(platform::openModule(path, error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(error.find(path), std::string::npos) << error;
  EXPECT_FALSE(platform::isModuleLoaded(path));
}

// A file made new, refused when it exists, read back through the descriptor
// calls, and removed.
TEST(PlatformTest, DescriptorsWriteReadAndSeekAFile) {
  // The process id in the name keeps concurrent test processes apart. The first removeFile clears
  // a file left by an earlier run, so createNewFile can succeed.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("platform-test-" + std::to_string(platform::processId())))
                               .string();
  platform::removeFile(path.c_str());
  const int written = platform::createNewFile(path);
  ASSERT_GE(written, 0);
  EXPECT_EQ(platform::writeDescriptor(written, "one\ntwo", 7), 7);
  platform::closeDescriptor(written);
  // A second create of the same path must fail and set errno to EEXIST.
  EXPECT_LT(platform::createNewFile(path), 0);
  EXPECT_EQ(errno, EEXIST);

  const int read = platform::openForReading(path);
  ASSERT_GE(read, 0);
  EXPECT_EQ(platform::regularFileSize(read), 7u);
  // Seeking to offset 4 skips "one\n", so a read of up to 8 bytes yields the 3 bytes "two". bytes
  // starts zero-filled, so it stays a terminated string.
  ASSERT_TRUE(platform::seekDescriptor(read, 4));
  char bytes[8] = {};
  EXPECT_EQ(platform::readDescriptor(read, bytes, sizeof bytes), 3);
  EXPECT_EQ(std::string(bytes), "two");
  // The duplicate must be a separate descriptor that can be closed before the original.
  const int again = platform::duplicateDescriptor(read);
  EXPECT_GE(again, 0);
  platform::closeDescriptor(again);
  platform::closeDescriptor(read);
  platform::removeFile(path.c_str());
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(PlatformTest, AFolderHasNoRegularFileSize) {
  const int folder = platform::openForReading(std::filesystem::temp_directory_path().string());
  // Some systems cannot open a folder for reading, so the test is skipped there rather than
  // failed.
  if (folder < 0) GTEST_SKIP() << "this system opens no folder for reading";
  EXPECT_FALSE(platform::regularFileSize(folder).has_value());
  platform::closeDescriptor(folder);
}

}  // namespace
}  // namespace quillmark::test
