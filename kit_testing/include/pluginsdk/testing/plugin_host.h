// A plugin's unit tests, in-process and with any test framework: the
// plugin object made and given its handles as the host gives them, frames
// drawn over scenes (built in code, or read from scene files such as the
// failing scenes `quillmark-host validate` writes), and what each frame drew,
// asked and left behind returned as plain values. Nothing here asserts or
// aborts: a test compares the values with its framework's checks, GoogleTest,
// Catch2 or plain assert alike. Misuse of the library throws TestError.
//
//   PluginHost host(std::make_shared<MyPlugin>());
//   const Frame frame = host.draw(pluginsdk::testing::defaultScene());
//   assert(!frame.thrown && frame.audit.clean());
//   assert(frame.lines().at(2) == "DrawString(\"Hello\", 1, 1, true, false)");
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/op_names.h"
#include "canvas/recorded_frame.h"
#include "pluginsdk/host/manager.h"
#include "pluginsdk/host/operations.h"
#include "pluginsdk/host/scene.h"
#include "pluginsdk/host/world.h"
#include "pluginsdk/host/wrapper_audit.h"
#include "pluginsdk/plugin.h"
#include "scene/replay_scene.h"

namespace pluginsdk::testing {

using quillmark::canvas::CanvasOp;
using quillmark::canvas::CanvasSize;
using quillmark::scene::ReplayScene;

// The library used in a way it cannot serve: a second host while one lives,
// a scene file that cannot be read. The message is one line.
class TestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the wrappers a plugin obtained show: how many are alive beyond those
// alive when counting began, how many releases broke the reverse order in
// which they were obtained, and how many SDK calls it misused (a call the
// game would crash on: on a null wrapper, past the end of a list, from a
// thread of its own; see Frame::misuse). `faults` names them in the
// sentences `quillmark-host validate` prints: the first misused call, each
// wrapper still alive, the latest release out of order, e.g. "wrapper still
// alive: CarWrapper from ArrayWrapper::Get, called by MyPlugin::draw(…)
// (src/MyPlugin.cpp:31)": the plugin's function, and with debug information
// its file and line, named as validate names them, without the frame.
struct Audit {
  std::size_t leaked = 0;
  std::size_t outOfOrder = 0;
  std::uint64_t misused = 0;
  std::vector<std::string> faults;
  bool clean() const noexcept { return leaked == 0 && outOfOrder == 0 && misused == 0; }
  bool operator==(const Audit&) const = default;
};
// "2 wrapper(s) left alive, 1 released out of order, 0 call(s) misused",
// then ": " and the first of the faults, when there is one.
std::ostream& operator<<(std::ostream& out, const Audit& audit);

// One frame as the plugin drew it.
struct Frame {
  std::vector<CanvasOp> ops;       // its canvas calls, in order
  std::vector<std::string> calls;  // every SDK call it made, by name, in order
  Audit audit;                     // the wrappers of this frame's pass
  // What the pass threw to the host, described by type and message
  // ("pluginsdk::host::SdkFault at SDK call 3"); nothing when it returned.
  std::optional<std::string> thrown;
  // The first SDK call of the pass the game would crash on, in the sentence
  // `quillmark-host validate` prints, e.g. "BaseCameraWrapper::GetViewTarget
  // on a null CameraWrapper from GameWrapper::GetCamera, called by
  // FUNCTION (FILE:LINE); ask IsNull first: …"; nothing when there was
  // none. No frame number is given.
  std::optional<std::string> misuse;

  // Each canvas call printed as it was called, e.g.
  // DrawString("Live cars: 6", 1, 1, true, false).
  std::vector<std::string> lines() const;
  // The lines, one a line: what a failed comparison shows.
  std::string text() const;
  // How often the frame called `operation` ("ArrayWrapper::Count", ...).
  std::size_t callsOf(std::string_view operation) const;
  // Same canvas calls in the same order; the rest may differ.
  bool drewSameAs(const Frame& other) const { return ops == other.ops; }
};

// A canvas call printed as it was called.
std::string printed(const CanvasOp& op);

// The scene quillmark-host draws when given none: a replay, six cars, the
// camera viewing "Ada".
ReplayScene defaultScene();
// A scene file's text read as quillmark-host reads it; `name` is what an
// error calls it. Throws TestError naming what is wrong and where.
ReplayScene sceneFromText(std::string_view text, std::string_view name = "scene");
// A scene file (scene-format.md), e.g. one `validate` wrote for a failure.
// Throws TestError naming the file and what is wrong.
ReplayScene readSceneFile(const std::string& path);

// One plugin object as the host runs it: made by the caller, given its
// handles (the manager and the game) and loaded in the constructor, taken
// down (onUnload, its drawables dropped, the object released) by end() or
// the destructor. The SDK's world is one per process, so only one host may
// live at a time; each starts from an empty world.
class PluginHost {
 public:
  // Takes the plugin object, sets managerHandle and gameHandle, calls
  // onLoad. What onLoad throws reaches the caller, the plugin taken down.
  explicit PluginHost(std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin> plugin,
                      CanvasSize canvas = {});
  ~PluginHost();
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  // Shows `scene` and draws one frame: every drawable the plugin
  // registered, once. Whatever the pass throws is caught and named in the
  // frame.
  Frame draw(const pluginsdk::host::Scene& scene);
  // Draws the replay's frame `frame` (from 1): the scene as its timeline
  // has it then, the event's car list changing while the pass runs as the
  // scene says. A failing scene from `validate` is drawn with frame 1, and
  // drawn twice where the failure is that two draws differ.
  Frame draw(const ReplayScene& replay, std::uint64_t frame = 1);

  // From the next frame on, the Nth SDK call of each pass (1-based) throws
  // pluginsdk::host::SdkFault, as `validate`'s `faults` check makes it;
  // 0: none fails.
  void failAtCall(std::uint64_t callNumber) noexcept;

  // Wrappers alive now beyond those alive before the handles were set (the
  // game handle itself counts until end()).
  Audit audit() const;

  // onUnload, then the plugin's drawables dropped and the host's reference
  // released. Returns the audit of the whole session: a plugin that kept
  // no wrapper leaves none alive. What onUnload threw reaches the caller
  // after the take-down. Later calls return the same audit.
  Audit end();
  // After end(): whether the plugin object is gone (nobody but the host
  // held it).
  bool pluginObjectGone() const noexcept { return watched_.expired(); }

  // The plugin object, for tests that look at its state; null after end().
  BakkesMod::Plugin::BakkesModPlugin* plugin() const noexcept { return plugin_.get(); }
  // The manager handed to the plugin; after end(), the host's own reference
  // is dropped, so it has expired unless the plugin kept a copy somewhere.
  std::weak_ptr<ManagerWrapper> manager() const noexcept { return watchedManager_; }

 private:
  Frame drawFrame(pluginsdk::host::CallObserver* changes);

  CanvasSize canvas_;
  std::shared_ptr<ManagerWrapper> manager_ = std::make_shared<ManagerWrapper>();
  std::weak_ptr<ManagerWrapper> watchedManager_ = manager_;
  std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin> plugin_;
  std::weak_ptr<BakkesMod::Plugin::BakkesModPlugin> watched_;
  std::optional<pluginsdk::host::WrapperAudit> session_;
  std::size_t firstDrawable_ = 0;
  std::optional<Audit> ended_;
};

}  // namespace pluginsdk::testing
