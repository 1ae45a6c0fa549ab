// The test library as an author's test uses it: frames as printable values,
// scenes in code and from scene text, the wrapper audit, a fault at the Nth
// call, and the host's own rules.
#include "pluginsdk/testing/plugin_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kit_testing/tests/test_plugins.h"

namespace pluginsdk::testing {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::StartsWith;

using test::AsksCameraUnchecked;
using test::CarNames;
using test::KeepsCars;
using test::ReleasesInOrder;
using test::SwallowsFaults;

TEST(PluginHostTest, DrawsTheDefaultSceneAsPrintableOps) {
  PluginHost host(std::make_shared<CarNames>());
  const Frame frame = host.draw(defaultScene());
  EXPECT_FALSE(frame.thrown);
  EXPECT_TRUE(frame.audit.clean());
  ASSERT_EQ(frame.lines().size(), 12u) << frame.text();
  EXPECT_EQ(frame.lines()[0], "SetPosition(10, 10)");
  EXPECT_EQ(frame.lines()[1], "DrawString(\"Car 0: Ada\", 1, 1, false, false)");
  EXPECT_EQ(frame.lines()[11], "DrawString(\"Car 5: Fay\", 1, 1, false, false)");
  EXPECT_EQ(frame.calls.front(), "GameWrapper::IsInReplay");
  // Count before each Get, and once more to end the loop.
  EXPECT_EQ(frame.callsOf("ArrayWrapper::Count"), 7u);
  EXPECT_TRUE(host.end().clean());
  EXPECT_TRUE(host.pluginObjectGone());
  EXPECT_TRUE(host.manager().expired());
}

// A scene as a scene file gives it, the car list shrinking after the second
// Count of the pass, as validate's failing scenes hold it.
TEST(PluginHostTest, DrawsSceneTextWithItsCarListChanges) {
  const ReplayScene scene = sceneFromText(R"({
    "players": { "ada": { "name": "Ada" }, "bo": { "name": "Bo" } },
    "event": { "cars": [ { "player": "ada" }, { "player": "bo" } ],
               "changes": [ { "before": "ArrayWrapper::Count", "nth": 2,
                              "cars": [ { "player": "bo" } ] } ] } })");
  PluginHost host(std::make_shared<CarNames>());
  const Frame frame = host.draw(scene);
  EXPECT_EQ(frame.text(), "SetPosition(10, 10)\nDrawString(\"Car 0: Ada\", 1, 1, false, false)\n");
  EXPECT_TRUE(host.draw(scene).drewSameAs(frame));
}

TEST(PluginHostTest, DrawsAReplayFrameByItsTimeline) {
  const ReplayScene scene = sceneFromText(R"({ "timeline": [ { "frame": 2, "replay": false } ] })");
  PluginHost host(std::make_shared<CarNames>());
  EXPECT_EQ(host.draw(scene, 1).ops.size(), 12u);
  EXPECT_TRUE(host.draw(scene, 2).ops.empty());
}

TEST(PluginHostTest, RefusesSceneTextNamingWhere) {
  try {
    sceneFromText(R"({ "replay": 3 })", "bad.scene.json");
    FAIL() << "no TestError";
  } catch (const TestError& error) {
    EXPECT_NE(std::string(error.what()).find("bad.scene.json"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("replay"), std::string::npos) << error.what();
  }
  EXPECT_THROW(readSceneFile("no/such/file.scene.json"), TestError);
}

TEST(PluginHostTest, TheAuditShowsAWrapperKeptPastThePass) {
  auto plugin = std::make_shared<KeepsCars>();
  KeepsCars& keeps = *plugin;
  PluginHost host(std::move(plugin));
  // The list kept, and the wrappers the vector moved it out of released
  // after it.
  const Frame frame = host.draw(defaultScene());
  EXPECT_EQ(frame.audit.leaked, 1u);
  EXPECT_GT(frame.audit.outOfOrder, 0u);
  // Named as validate names it: the type, the call that made it, and the
  // plugin's function that made the call.
  EXPECT_THAT(frame.audit.faults,
              Contains(AllOf(StartsWith("wrapper still alive: ArrayWrapper<CarWrapper> from "),
                             HasSubstr(", called by "), HasSubstr("KeepsCars::onLoad"))));
  EXPECT_EQ(host.draw(defaultScene()).audit.leaked, 1u);
  EXPECT_EQ(host.audit().leaked, 3u) << "two lists and the game handle";
  keeps.kept.clear();
  EXPECT_EQ(host.end().leaked, 0u);
}

TEST(PluginHostTest, TheAuditShowsReleasesOutOfOrder) {
  PluginHost host(std::make_shared<ReleasesInOrder>());
  const Frame frame = host.draw(defaultScene());
  EXPECT_EQ(frame.audit.leaked, 0u);
  EXPECT_GT(frame.audit.outOfOrder, 0u);
  EXPECT_THAT(frame.audit.faults,
              Contains(AllOf(HasSubstr("wrapper(s) released out of order, the latest CameraWrapper "
                                       "from GameWrapper::GetCamera, called by "),
                             HasSubstr("ReleasesInOrder::onLoad"))));
}

// Every call of a pass fails in turn; the fault must reach the host each
// time, and the next clean pass draws what the first did.
TEST(PluginHostTest, AFaultAtTheNthCallReachesTheHost) {
  PluginHost host(std::make_shared<CarNames>());
  const Frame clean = host.draw(defaultScene());
  for (std::uint64_t call = 1; call <= clean.calls.size(); ++call) {
    host.failAtCall(call);
    const Frame failed = host.draw(defaultScene());
    ASSERT_TRUE(failed.thrown) << "call " << call;
    EXPECT_EQ(*failed.thrown, "pluginsdk::host::SdkFault at SDK call " + std::to_string(call));
    EXPECT_EQ(failed.calls.size(), call);
    EXPECT_TRUE(failed.audit.clean()) << "call " << call;
  }
  host.failAtCall(0);
  EXPECT_TRUE(host.draw(defaultScene()).drewSameAs(clean));
}

TEST(PluginHostTest, AFaultSwallowedIsSeen) {
  PluginHost host(std::make_shared<SwallowsFaults>());
  host.failAtCall(1);
  const Frame frame = host.draw(defaultScene());
  EXPECT_FALSE(frame.thrown);
  EXPECT_EQ(frame.calls,
            (std::vector<std::string>{"GameWrapper::IsInReplay", "CanvasWrapper::DrawString"}));
  EXPECT_EQ(frame.lines(),
            std::vector<std::string>{"DrawString(\"drawn anyway\", 1, 1, false, false)"});
}

// What a plugin's code kept beyond the plugin object shows after end().
TEST(PluginHostTest, ShowsWhatOutlivesThePlugin) {
  auto plugin = std::make_shared<CarNames>();
  PluginHost host(plugin);
  const std::shared_ptr<ManagerWrapper> keptManager = plugin->managerHandle;
  host.end();
  EXPECT_FALSE(host.pluginObjectGone());
  EXPECT_FALSE(host.manager().expired());
  EXPECT_EQ(host.plugin(), nullptr);
}

TEST(PluginHostTest, AnAuditPrintsAsASentence) {
  std::ostringstream out;
  out << Audit{2, 1, 3, {}};
  EXPECT_EQ(out.str(), "2 wrapper(s) left alive, 1 released out of order, 3 call(s) misused");
  std::ostringstream named;
  named << Audit{1, 0, 0, {"wrapper still alive: A", "wrapper still alive: B"}};
  EXPECT_EQ(named.str(),
            "1 wrapper(s) left alive, 0 released out of order, 0 call(s) misused: wrapper still "
            "alive: A");
}

TEST(PluginHostTest, OneHostAtATime) {
  PluginHost host(std::make_shared<CarNames>());
  EXPECT_THROW(PluginHost(std::make_shared<CarNames>()), TestError);
  host.end();
  EXPECT_THROW(host.draw(defaultScene()), TestError);
  EXPECT_THROW(PluginHost(nullptr), TestError);
}

// A call the game would crash on is named in the frame of the pass that
// made it, in validate's sentence; the same plugin over a scene where the
// wrapper is live makes none.
TEST(PluginHostTest, NamesACallOnANullWrapperInTheFrame) {
  PluginHost host(std::make_shared<AsksCameraUnchecked>());
  const Frame live = host.draw(defaultScene());
  EXPECT_FALSE(live.misuse);
  EXPECT_TRUE(live.audit.clean());
  const Frame noCamera = host.draw(pluginsdk::host::Scene{});
  EXPECT_FALSE(noCamera.thrown);
  EXPECT_EQ(noCamera.audit.misused, 1u);
  EXPECT_FALSE(noCamera.audit.clean());
  ASSERT_TRUE(noCamera.misuse);
  EXPECT_EQ(noCamera.misuse->rfind("BaseCameraWrapper::GetViewTarget on a null CameraWrapper from "
                                   "GameWrapper::GetCamera",
                                   0),
            0u)
      << *noCamera.misuse;
  EXPECT_THAT(*noCamera.misuse,
              AllOf(HasSubstr(", called by "), HasSubstr("AsksCameraUnchecked::onLoad"),
                    HasSubstr("; ask IsNull first")));
  EXPECT_THAT(noCamera.audit.faults, Contains(*noCamera.misuse));
  // The next pass over a live camera is clean again.
  EXPECT_FALSE(host.draw(defaultScene()).misuse);
}

}  // namespace
}  // namespace pluginsdk::testing
