#include "host/session/plugin_session.h"

#include <cstdint>
#include <new>
#include <optional>
#include <utility>

#include "host/crash/thrown.h"
#include "host/module/module_activity.h"
#include "host/render/png_renderer.h"
#include "host/wrapper_names/wrapper_names.h"
#include "pluginsdk/host/world.h"

namespace quillmark::host {

namespace {

using PluginHandle = std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin>;
using pluginsdk::host::world;

// Drops the drawables registered from `first` on.
void dropDrawablesFrom(std::size_t first) {
  auto& drawables = world().drawables();
  if (drawables.size() > first)
    drawables.erase(drawables.begin() + static_cast<std::ptrdiff_t>(first), drawables.end());
}

}  // namespace

PluginSession::PluginSession(const LoadedModule& module, const pluginsdk::host::Scene& scene,
                             canvas::CanvasSize canvas)
    : module_(module),
      canvas_(canvas),
      textMeasure_(pictureTextMeasure()),
      manager_(std::make_shared<ManagerWrapper>()) {
  world().reset();
  // The canvas the plugin asks about is the one its frames are drawn on,
  // and text measures as the picture draws it.
  world().canvasSize = {canvas.width, canvas.height};
  world().setTextMeasure(textMeasure_.get());
  misusesAtStart_ = world().misuses();
  // The host calls the plugin on this thread only: an SDK call from any
  // other is the plugin's misuse.
  world().callPluginOnThisThread();
  world().scene = scene;
  manager_->owner = module.path();
  firstDrawable_ = world().drawables().size();
  std::uintptr_t entry = 0;
  try {
    const ModuleActivity activity(module.shownPath(), Phase::CreateEntry);
    entry = module.descriptor().createEntry();
  } catch (...) {
    throw ModuleFault(module.shownPath() + ": createEntry threw " + describeCurrentException());
  }
  // What createEntry returns is read only when it is the module's own
  // handle: writable data of the module with room for one.
  if (entry % alignof(PluginHandle) != 0 ||
      !module.holdsData(reinterpret_cast<const void*>(entry), sizeof(PluginHandle),
                        LoadedModule::Access::Write)) {
    module.descriptor().deleteEntry();
    throw ModuleError(
        module.shownPath() +
        ": createEntry returned an address that is not a plugin handle of the module");
  }
  plugin_ = *reinterpret_cast<const PluginHandle*>(entry);
  watched_ = plugin_;
  if (!plugin_) {
    module.descriptor().deleteEntry();
    throw ModuleError(module.shownPath() + ": createEntry made no plugin object");
  }
  plugin_->managerHandle = manager_;
  // The host's own, shared with the plugin; no SDK call of the plugin's makes it.
  pluginsdk::detail::nextWrapperFrom("GameWrapper", -1, nullptr);
  plugin_->gameHandle = std::make_shared<GameWrapper>();
  try {
    const ModuleActivity activity(module.shownPath(), Phase::OnLoad);
    plugin_->onLoad();
  } catch (...) {
    const std::string thrown = describeCurrentException();
    ended_ = true;
    takeDown();
    throw ModuleFault(module.shownPath() + ": onLoad threw " + thrown);
  }
}

PluginSession::~PluginSession() {
  if (!ended_) {
    try {
      end();
    } catch (...) {
    }
  }
  if (world().textMeasure() == textMeasure_.get()) world().setTextMeasure(nullptr);
}

canvas::RecordedFrame PluginSession::drawFrame(pluginsdk::host::CallObserver* observer,
                                               canvas::RecordedFrame reused) {
  canvas::FrameRecorder recorder(canvas_, observer, std::move(reused));
  // Without queries the recorder needs to hear of none: it takes canvas
  // calls as the sink.
  // Recording a call that the host has no memory for fails the frame as the
  // host's own failure, whether the module let the exception through or not.
  try {
    drawInto(recorder, recordQueries_ ? &recorder : observer);
  } catch (...) {
    if (recorder.outOfMemory()) throw HostOutOfMemory();
    throw;
  }
  if (recorder.outOfMemory()) throw HostOutOfMemory();
  return recorder.take();
}

void PluginSession::show(const pluginsdk::host::Scene& scene) { world().scene = scene; }

void PluginSession::drawInto(pluginsdk::host::CanvasSink& sink,
                             pluginsdk::host::CallObserver* observer, DrawWatch* watch) {
  auto& w = world();
  w.clearCalls();
  // The observer watches the calls for this frame only, whatever way it
  // ends, and the log is off (when the session spares it) only as long.
  struct ObserverScope {
    pluginsdk::host::World& world;
    bool logging = world.logging();
    ~ObserverScope() {
      world.setObserver(nullptr);
      world.setLogging(logging);
    }
  } scope{w};
  w.setObserver(observer);
  if (!keepCallLog_) w.setLogging(false);
  const std::uint64_t frame = framesDrawn_++;
  // The host's own work before the call failing is the host's failure.
  bool called = false;
  try {
    const ModuleActivity activity(module_.shownPath(), Phase::Frame, frame);
    called = true;
    if (watch) watch->started();
    w.draw(sink);
    if (watch) watch->ended();
  } catch (...) {
    if (!called) throw HostOutOfMemory();
    throw;
  }
}

canvas::RecordedFrame PluginSession::drawScene(const pluginsdk::host::Scene& scene,
                                               const scene::CarListChanges& changes,
                                               canvas::RecordedFrame reused) {
  std::optional<scene::CarListChanger> changer;
  try {
    show(scene);
    changer.emplace(changes);
  } catch (const std::bad_alloc&) {
    throw HostOutOfMemory();
  }
  // With no changes it would only listen: a frame watched by nobody costs
  // each call no more than a count.
  return drawFrame(changes.empty() ? nullptr : &*changer, std::move(reused));
}

const std::vector<pluginsdk::host::Operation>& PluginSession::callsOfLastFrame() const {
  return world().calls();
}

void PluginSession::failAtCall(std::uint64_t callNumber) { world().failAtCall(callNumber); }

void PluginSession::end() {
  if (ended_) return;
  ended_ = true;
  // Whatever onUnload does, the rest of the take-down must happen, or code of
  // the module would outlive it.
  std::string thrown;
  try {
    const ModuleActivity activity(module_.shownPath(), Phase::OnUnload);
    plugin_->onUnload();
  } catch (...) {
    thrown = "onUnload threw " + describeCurrentException();
  }
  const std::string lastThrown = takeDown();
  // The module is still loaded: what the plugin misused is named now, its
  // function included, for whoever asks once the module is gone.
  keepMisusesNamed(misusesAtStart_);
  if (thrown.empty()) thrown = lastThrown;
  if (!thrown.empty()) throw ModuleFault(module_.shownPath() + ": " + thrown);
}

std::string PluginSession::takeDown() {
  dropDrawablesFrom(firstDrawable_);
  // Registered by the plugin's destructor, say, from here on: never called,
  // and dropped while the module that holds their code is still loaded.
  world().closeToDrawables();
  const std::size_t droppedBefore = world().drawablesDropped();
  std::string thrown;
  try {
    const ModuleActivity activity(module_.shownPath(), Phase::DeleteEntry);
    // The plugin object may go with the host's copy of its handle: its
    // destructor is the module's code too.
    plugin_.reset();
    module_.descriptor().deleteEntry();
  } catch (...) {
    thrown = "deleteEntry threw " + describeCurrentException();
  }
  const std::size_t dropped = world().drawablesDropped() - droppedBefore;
  if (dropped > 0 && thrown.empty()) {
    thrown = std::to_string(dropped) +
             " drawable(s) registered while the plugin was taken down, never called";
  }
  return thrown;
}

}  // namespace quillmark::host
