// One plugin's life in the host over a scene: made, given its handles,
// loaded, drawn frame by frame, and taken down again in the order the host's
// loader uses. The one way a host program, its checks and its tests drive a
// plugin and the simulated world it sees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "canvas/recorded_frame.h"
#include "host/module/module_loader.h"
#include "pluginsdk/host/call_observer.h"
#include "pluginsdk/host/manager.h"
#include "pluginsdk/host/operations.h"
#include "pluginsdk/host/scene.h"
#include "pluginsdk/host/world.h"
#include "pluginsdk/plugin.h"
#include "scene/car_list_changes.h"

namespace quillmark::host {

// Told just before a frame's drawables are called and just after they
// return, with none of the host's own work between: how the plugin's part
// of a frame is measured.
class DrawWatch {
 public:
  virtual void started() = 0;
  virtual void ended() = 0;

 protected:
  ~DrawWatch() = default;
};

class PluginSession {
 public:
  // Empties the world (one session at a time uses it) and shows `scene`,
  // drawn on a canvas of `canvas`; then createEntry, a copy of the handle,
  // managerHandle and gameHandle, onLoad. What the module throws reaches the
  // caller as a ModuleFault, with the plugin taken down again.
  PluginSession(const LoadedModule& module, const pluginsdk::host::Scene& scene,
                canvas::CanvasSize canvas = {});
  // Ends the session if end() was not called; errors are swallowed here.
  ~PluginSession();
  PluginSession(const PluginSession&) = delete;
  PluginSession& operator=(const PluginSession&) = delete;

  // Calls every drawable once and returns what was drawn, with the queries
  // in their places. Frames are numbered from 0, as the trace numbers them. `observer`, when given,
  // is told of every call as it is made (after it is recorded), so it may change the scene between
  // calls.
  // `reused`, a frame drawn before, gives its storage to this one.
  canvas::RecordedFrame drawFrame(pluginsdk::host::CallObserver* observer = nullptr,
                                  canvas::RecordedFrame reused = {});

  // Shows `scene` as it starts and draws one frame of it, the event's car
  // list changing during the frame as `changes` say; the next frame shows
  // whatever this one left unless it is drawn by drawScene too.
  canvas::RecordedFrame drawScene(const pluginsdk::host::Scene& scene,
                                  const scene::CarListChanges& changes,
                                  canvas::RecordedFrame reused = {});

  // Shows `scene` as the next frame starts, for drawInto.
  void show(const pluginsdk::host::Scene& scene);
  // Draws one frame of what the world shows into `sink` and records nothing:
  // the plugin's own work, with no host's copy of it. `observer` as for
  // drawFrame; the queries reach it only. `watch`, when given, hears the
  // drawables start and end (not when one throws).
  void drawInto(pluginsdk::host::CanvasSink& sink,
                pluginsdk::host::CallObserver* observer = nullptr, DrawWatch* watch = nullptr);

  // The SDK calls of the last frame, in order.
  const std::vector<pluginsdk::host::Operation>& callsOfLastFrame() const;
  // Whether frames from the next on keep that log (they do unless told);
  // the recorded frame has the queries in their places either way.
  void keepCallLog(bool keep) noexcept { keepCallLog_ = keep; }
  // Whether recorded frames from the next on have the queries in their
  // places (they do unless told), or only the canvas calls.
  void recordQueries(bool record) noexcept { recordQueries_ = record; }
  // From the next frame on, the call with this number (1-based, counted
  // from each frame's start) throws SdkFault; 0 makes none fail.
  void failAtCall(std::uint64_t callNumber);

  // onUnload, drops the drawables this plugin registered (their code lives in
  // the module), drops the host's copy of the handle, deleteEntry: all of it
  // whatever the module throws, which then reaches the caller as a
  // ModuleFault naming the first throw. A drawable registered meanwhile (by
  // the plugin's destructor, say) is dropped uncalled and is such a fault
  // too. Later calls do nothing.
  void end();

  // After end(): whether the plugin object is gone; and
  // the host's manager, to see who still shares it.
  bool pluginObjectGone() const noexcept { return watched_.expired(); }
  std::weak_ptr<ManagerWrapper> manager() const noexcept { return manager_; }

 private:
  // All of end() after onUnload; what deleteEntry threw, or empty.
  std::string takeDown();

  const LoadedModule& module_;
  canvas::CanvasSize canvas_;
  // What the plugin's MeasureString answers from, for the session's life.
  std::unique_ptr<pluginsdk::host::TextMeasure> textMeasure_;
  std::shared_ptr<ManagerWrapper> manager_;
  std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin> plugin_;
  std::weak_ptr<BakkesMod::Plugin::BakkesModPlugin> watched_;
  std::size_t firstDrawable_ = 0;
  std::uint64_t framesDrawn_ = 0;
  std::uint64_t misusesAtStart_ = 0;  // the world's count when the session began
  bool ended_ = false;
  bool keepCallLog_ = true;
  bool recordQueries_ = true;
};

}  // namespace quillmark::host
