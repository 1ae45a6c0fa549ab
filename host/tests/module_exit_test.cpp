// An exit that comes from a thread other than the one the host calls the
// module on, once a module is loaded, is the module's, whatever the host's
// own thread is doing: here waiting between two calls, where an exit on the
// host's own thread would be the host's own ending.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "host/module/module_activity.h"

namespace quillmark::host {
namespace {

namespace fs = std::filesystem;

// Runs `body` in a child process with standard error in a file; returns the
// child's wait status and what it wrote there.
template <class Body>
std::pair<int, std::string> inChild(Body body) {
  const fs::path errors =
      fs::temp_directory_path() / ("quillmark-module-exit-" + std::to_string(getpid()) + ".txt");
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (std::freopen(errors.c_str(), "w", stderr) == nullptr) _exit(98);
    body();
    _exit(99);  // not ended by what the body did
  }
  int status = 0;
  waitpid(child, &status, 0);
  std::ifstream in(errors);
  std::string text{std::istreambuf_iterator<char>(in), {}};
  fs::remove(errors);
  return {status, text};
}

TEST(ModuleExit, FromAThreadOfItsOwnBetweenCallsFailsNamingTheModule) {
  const auto [status, errors] = inChild([] {
    // As when the host loads a module: from here on one is loaded.
    { const ModuleActivity loading("plugins/m.so", Phase::Load); }
    std::thread([] { std::exit(0); }).join();
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(errors, "quillmark-host: plugins/m.so called exit from a thread of its own\n");
}

TEST(ModuleExit, OnTheHostsThreadBetweenCallsIsTheHostsOwnEnding) {
  const auto [status, errors] = inChild([] {
    { const ModuleActivity loading("plugins/m.so", Phase::Load); }
    std::exit(7);
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_EQ(errors, "");
}

}  // namespace
}  // namespace quillmark::host
