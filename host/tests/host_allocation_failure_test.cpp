// The host out of memory while it records a frame: each allocation of a
// frame of a module that allocates nothing itself, failed in turn, is the
// host's own failure and is never blamed on the module.

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>

#include "host/crash/thrown.h"
#include "host/module/module_loader.h"
#include "host/session/plugin_session.h"
#include "host/tests/support/host_program.h"
#include "tests/support/failing_allocator.h"

namespace quillmark::host::test {
namespace {

namespace allocator = quillmark::test::allocator;

TEST(HostAllocationFailure, EachAllocationOfAFrameIsTheHostsOwnFailure) {
  const LoadedModule module(brokenModule("draws_many"));
  std::uint64_t failing = 1;
  for (;; ++failing) {
    SCOPED_TRACE("allocation " + std::to_string(failing) + " fails");
    PluginSession session(module, pluginsdk::host::Scene{});
    session.keepCallLog(false);
    bool hosts = false;
    allocator::arm(failing);
    try {
      session.drawScene(pluginsdk::host::Scene{}, {}, {});
    } catch (const HostOutOfMemory&) {
      hosts = true;
    }
    allocator::disarm();
    if (!allocator::failed()) break;  // the frame needed fewer allocations: done
    EXPECT_TRUE(hosts);
    if (::testing::Test::HasFailure()) break;  // one broken point tells enough
  }
  // The recording grows a few times over a hundred calls.
  EXPECT_GE(failing - 1, 3u);
}

}  // namespace
}  // namespace quillmark::host::test
