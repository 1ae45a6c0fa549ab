/*
 * Drives the SDK's one-per-process world for a plugin's tests. The constructor resets the world,
 * hands the plugin its handles and runs onLoad. Each draw sets the scene, records one pass through
 * a FrameRecorder and turns that pass's WrapperAudit into plain values. end() runs onUnload, drops
 * the plugin's drawables and references and keeps the session's audit. A file-wide flag allows one
 * live host at a time, and a set ended_ makes draws throw.
 */
#include "pluginsdk/testing/plugin_host.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "code_names/code_location.h"
#include "pluginsdk/host/misuse.h"
#include "pluginsdk/host/sdk_fault.h"
#include "pluginsdk/host/wrapper_faults.h"
#include "scene/car_list_changes.h"
#include "scene/default_scene.h"
#include "scene/scene_reader.h"

namespace pluginsdk::testing {

namespace {

using pluginsdk::host::world;

// The world is one per process: so is the host that drives it.
bool hostAlive = false;

// Only valid inside a catch handler: the bare throw rethrows the exception being handled so the
// clauses can sort it, SdkFault first so it keeps its call number.
std::string describeCurrentException() {
  try {
    throw;
  } catch (const pluginsdk::host::SdkFault& fault) {
    return "pluginsdk::host::SdkFault at SDK call " + std::to_string(fault.callNumber());
  } catch (const std::exception& error) {
    return std::string("std::exception: ") + error.what();
  } catch (...) {
    return "an exception not derived from std::exception";
  }
}

// No phase is named, so these sentences carry no frame number.
std::string noPhase(int, std::uint64_t) { return ""; }

std::string misuseNamed(const pluginsdk::host::Misuse& misuse) {
  return pluginsdk::host::misuseText(misuse, "",
                                     quillmark::code_names::codeLocation(misuse.caller));
}

// The plugin's code is in this process and loaded for as long as the test
// runs, so it is named when asked.
const pluginsdk::host::PlaceNames kPlaceNames{&noPhase, &quillmark::code_names::codeLocation,
                                              &misuseNamed};

// The counts of one audit, with each fault named through this file's table.
Audit auditOf(const pluginsdk::host::WrapperAudit& audit) {
  return {audit.leaked(), audit.outOfOrder(), audit.misused(),
          pluginsdk::host::wrapperFaults(audit, kPlaceNames)};
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Audit& audit) {
  out << audit.leaked << " wrapper(s) left alive, " << audit.outOfOrder
      << " released out of order, " << audit.misused << " call(s) misused";
  // Only the first fault is printed; with none, the counts end the line.
  if (!audit.faults.empty()) out << ": " << audit.faults.front();
  return out;
}

std::string printed(const CanvasOp& op) {
  std::ostringstream out;
  out << op;
  return out.str();
}

std::vector<std::string> Frame::lines() const {
  std::vector<std::string> all;
  all.reserve(ops.size());
  std::transform(ops.begin(), ops.end(), std::back_inserter(all), printed);
  return all;
}

std::string Frame::text() const {
  std::string all;
  for (const std::string& line : lines()) all += line + "\n";
  return all;
}

std::size_t Frame::callsOf(std::string_view operation) const {
  return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), operation));
}

ReplayScene defaultScene() { return quillmark::scene::defaultScene(); }

ReplayScene sceneFromText(std::string_view text, std::string_view name) {
  try {
    return quillmark::scene::readScene(text, name);
  } catch (const quillmark::scene::SceneError& error) {
    throw TestError(error.what());
  }
}

ReplayScene readSceneFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // An empty file also fails here: inserting a stream buffer that yields no characters sets
  // failbit.
  if (!in || !(text << in.rdbuf())) throw TestError(path + ": cannot be read");
  return sceneFromText(text.str(), path);
}

PluginHost::PluginHost(std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin> plugin,
                       CanvasSize canvas)
    : canvas_(canvas), plugin_(std::move(plugin)), watched_(plugin_) {
  // Checked before hostAlive is set, so a refused construction leaves the living host's flag as it
  // was.
  if (!plugin_) throw TestError("PluginHost: no plugin object given");
  if (hostAlive) throw TestError("PluginHost: another host is alive; the world is one a process");
  hostAlive = true;
  world().reset();
  world().failAtCall(0);
  world().callPluginOnThisThread();
  // Text measures by the SDK's estimate: the kit's library draws no text.
  world().canvasSize = {canvas.width, canvas.height};
  // The session audit starts before the game handle is made, so that handle is counted until
  // end(), as the "two lists and the game handle" test expects.
  session_.emplace(world());
  // Drawables present before onLoad; end() erases only those from this index on.
  firstDrawable_ = world().drawables().size();
  manager_->owner = "PluginHost";
  plugin_->managerHandle = manager_;
  plugin_->gameHandle = std::make_shared<GameWrapper>();
  world().watchManager(manager_);
  try {
    plugin_->onLoad();
  } catch (...) {
    ended_ = Audit{};
    plugin_.reset();
    world().reset();
    hostAlive = false;
    throw;
  }
}

// end() is a no-op if it already ran; what it rethrows from onUnload is dropped, since a
// destructor must not throw.
PluginHost::~PluginHost() {
  try {
    end();
  } catch (...) {
  }
  hostAlive = false;
}

Frame PluginHost::draw(const pluginsdk::host::Scene& scene) {
  world().scene = scene;
  return drawFrame(nullptr);
}

Frame PluginHost::draw(const ReplayScene& replay, std::uint64_t frame) {
  const quillmark::scene::SceneAtFrame at = quillmark::scene::sceneAtFrame(replay, frame);
  world().scene = at.scene;
  // The changer alters the event's car list while the pass runs, at the calls the scene names; it
  // lives only for this pass.
  quillmark::scene::CarListChanger changer(at.carChanges);
  return drawFrame(&changer);
}

Frame PluginHost::drawFrame(pluginsdk::host::CallObserver* changes) {
  if (ended_) throw TestError("PluginHost: draw after end()");
  quillmark::canvas::FrameRecorder recorder(canvas_, changes);
  auto& w = world();
  // Cleared first so frame.calls holds only this pass's calls.
  w.clearCalls();
  w.setLogging(true);
  w.setObserver(&recorder);
  Frame frame;
  // Begun after the clearing, so it audits only what this pass obtained and misused.
  const pluginsdk::host::WrapperAudit pass(w);
  try {
    w.draw(recorder);
  } catch (...) {
    frame.thrown = describeCurrentException();
  }
  w.setObserver(nullptr);
  frame.audit = auditOf(pass);
  if (const auto misuse = pass.misuse()) frame.misuse = misuseNamed(*misuse);
  frame.ops = recorder.ops();
  for (pluginsdk::host::Operation operation : w.calls())
    frame.calls.emplace_back(pluginsdk::host::operationName(operation));
  return frame;
}

// Takes effect on the next draw; end() sets it back to 0 before onUnload.
void PluginHost::failAtCall(std::uint64_t callNumber) noexcept { world().failAtCall(callNumber); }

Audit PluginHost::audit() const { return auditOf(*session_); }

Audit PluginHost::end() {
  if (ended_) return *ended_;
  // Set before onUnload runs, so a throw from it still leaves the host ended and a later end()
  // returns at once.
  ended_ = Audit{};
  world().failAtCall(0);
  std::exception_ptr thrown;
  try {
    plugin_->onUnload();
  } catch (...) {
    thrown = std::current_exception();
  }
  // The drawables are the plugin's code: they go before the plugin does.
  auto& drawables = world().drawables();
  if (drawables.size() > firstDrawable_)
    drawables.erase(drawables.begin() + static_cast<std::ptrdiff_t>(firstDrawable_),
                    drawables.end());
  // Released before the session audit, so wrappers held only by the plugin or the manager are no
  // longer counted alive.
  plugin_.reset();
  manager_.reset();
  *ended_ = auditOf(*session_);
  // Rethrown only after take-down, so the kept audit is the same whether onUnload threw or not.
  if (thrown) std::rethrow_exception(thrown);
  return *ended_;
}

}  // namespace pluginsdk::testing
