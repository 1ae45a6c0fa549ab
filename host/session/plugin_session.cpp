#include "plugin_session.h"

#include <cstdint>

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
    : module_(module), canvas_(canvas), manager_(std::make_shared<ManagerWrapper>()) {
  world().reset();
  world().scene = scene;
  manager_->owner = module.path();
  firstDrawable_ = world().drawables().size();
  const std::uintptr_t entry = module.descriptor().createEntry();
  plugin_ = *reinterpret_cast<const PluginHandle*>(entry);
  watched_ = plugin_;
  if (!plugin_) {
    module.descriptor().deleteEntry();
    throw ModuleError(module.path() + ": createEntry made no plugin object");
  }
  plugin_->managerHandle = manager_;
  plugin_->gameHandle = std::make_shared<GameWrapper>();
  try {
    plugin_->onLoad();
  } catch (...) {
    dropDrawablesFrom(firstDrawable_);
    plugin_.reset();
    module.descriptor().deleteEntry();
    throw;
  }
}

PluginSession::~PluginSession() {
  if (ended_) return;
  try {
    end();
  } catch (...) {
  }
}

void PluginSession::showScene(const pluginsdk::host::Scene& scene) { world().scene = scene; }

canvas::RecordedFrame PluginSession::drawFrame(pluginsdk::host::CallObserver* observer) {
  canvas::FrameRecorder recorder(canvas_, observer);
  auto& w = world();
  w.clearCalls();
  // The recorder watches the calls for this frame only, whatever way it ends.
  struct ObserverScope {
    pluginsdk::host::World& world;
    ~ObserverScope() { world.setObserver(nullptr); }
  } scope{w};
  w.setObserver(&recorder);
  w.draw(recorder);
  return recorder.take();
}

const std::vector<pluginsdk::host::Operation>& PluginSession::callsOfLastFrame() const {
  return world().calls();
}

void PluginSession::failAtCall(std::uint64_t callNumber) { world().failAtCall(callNumber); }

void PluginSession::end() {
  ended_ = true;
  // Whatever onUnload does, the rest of the take-down must happen, or code of
  // the module would outlive it.
  struct TakeDown {
    PluginSession& session;
    ~TakeDown() {
      dropDrawablesFrom(session.firstDrawable_);
      session.plugin_.reset();
      session.module_.descriptor().deleteEntry();
    }
  } takeDown{*this};
  plugin_->onUnload();
}

}  // namespace quillmark::host
