// What the runner hands a check: the module opened as the check's row says,
// the threads counted before it was loaded, and a failure's files named
// after the check.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "host/module/module_loader.h"
#include "host/platform/module.h"
#include "host/session/plugin_session.h"
#include "host/tests/support/host_program.h"
#include "host/validate/checks.h"
#include "pluginsdk/plugin_descriptor.h"
#include "scene/default_scene.h"

namespace quillmark::host {
namespace {

namespace fs = std::filesystem;

// A row of the table for a check that is never run.
Check checkOf(std::string_view name, Load load) {
  return {.name = name, .appliesTo = "", .summary = "", .load = load, .run = nullptr};
}

TEST(CheckContext, AFailuresFilesAreNamedAfterTheCheck) {
  const fs::path folder = fs::path(QUILLMARK_TEST_SCRATCH_DIR) / "check-context-failures";
  fs::remove_all(folder);
  const struct {
    std::string_view check;
    std::string_view suffix;
    std::string stem;
  } cases[] = {
      {"faults", "call-4", "faults-call-4"},
      {"replays", "seed-2-replay-0-frame-3", "replays-seed-2-replay-0-frame-3"},
      {"a-new-check", "x", "a-new-check-x"},
  };
  for (const auto& each : cases) {
    const Check check = checkOf(each.check, Load::Fresh);
    const CheckContext context(check, "unopened.so", 1, folder);
    EXPECT_EQ(context.failureStem(each.suffix), each.stem);
    const canvas::RecordedFrame drawn;
    try {
      context.failWithScene(each.suffix, scene::defaultScene(), nullptr, &drawn, "it failed", 3);
    } catch (const CheckFailed& failure) {
      EXPECT_STREQ(failure.what(), "it failed");
      EXPECT_EQ(failure.sceneFile(), (folder / (each.stem + ".scene.json")).string());
      EXPECT_TRUE(fs::is_regular_file(failure.sceneFile())) << failure.sceneFile();
      EXPECT_EQ(failure.frame(), 3u);
    }
  }
}

TEST(CheckContext, TheModuleIsOpenedAsTheRowSays) {
  const std::string wrongBuild = test::brokenModule("wrong_api_build");
  // Fresh: nothing is opened, so a file that is no module is not seen yet.
  {
    const Check check = checkOf("fresh", Load::Fresh);
    CheckContext context(check, "no-such-module.so", 1, "unused");
    EXPECT_THROW(context.module(), std::logic_error);
    EXPECT_THROW(context.freshLoad(), ModuleError);
  }
  {
    const Check check = checkOf("once", Load::Once);
    EXPECT_THROW(CheckContext(check, wrongBuild, 1, "unused"), ModuleError);
    CheckContext context(check, QUILLMARK_DEFAULT_PLUGIN, 1, "unused");
    EXPECT_STREQ(context.module().descriptor().pluginClass, "Quillmark");
    // A second load while the runner holds one would share its statics.
    EXPECT_THROW(context.freshLoad(), std::logic_error);
  }
  {
    const Check check = checkOf("any-build", Load::OnceAnyBuild);
    CheckContext context(check, wrongBuild, 1, "unused");
    EXPECT_NE(context.module().descriptor().apiBuild, kPluginApiBuild);
  }
}

TEST(CheckContext, AThreadTheModuleLeftFailsTheCheckAndKeepsTheModuleLoaded) {
  const std::string plugin = test::brokenModule("leaves_thread");
  {
    const Check check = checkOf("threads", Load::Once);
    CheckContext context(check, plugin, 1, "unused");
    {
      PluginSession session(context.module(), scene::defaultScene().scene);
      session.end();
    }
    try {
      context.requireNoThreadLeft(context.module(), "after it");
      ADD_FAILURE() << "the thread onLoad started was not seen";
    } catch (const CheckFailed& failure) {
      EXPECT_EQ(std::string(failure.what()).rfind("after it: 1 thread(s) the module started", 0),
                0u)
          << failure.what();
    }
  }
  // Closed under its thread, the module would crash this test instead.
  EXPECT_TRUE(platform::isModuleLoaded(plugin));
}

TEST(CheckContext, NoThreadLeftPasses) {
  const Check check = checkOf("threads", Load::Once);
  CheckContext context(check, test::brokenModule("other_plugin"), 1, "unused");
  {
    PluginSession session(context.module(), scene::defaultScene().scene);
    session.end();
  }
  EXPECT_NO_THROW(context.requireNoThreadLeft(context.module(), "after it"));
}

}  // namespace
}  // namespace quillmark::host
