#include "host/validate/checks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <locale>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "canvas/recorded_frame.h"
#include "code_names/code_location.h"
#include "host/allocations/allocations.h"
#include "host/crash/crash_reporter.h"
#include "host/crash/thrown.h"
#include "host/module/module_loader.h"
#include "host/module/threads.h"
#include "host/output/shown_name.h"
#include "host/platform/module.h"
#include "host/platform/process.h"
#include "host/process_state/process_state.h"
#include "host/session/plugin_session.h"
#include "host/validate/failure_files.h"
#include "host/validate/scene_generator.h"
#include "host/wrapper_names/wrapper_names.h"
#include "pluginsdk/host/descriptor_texts.h"
#include "pluginsdk/host/sdk_fault.h"
#include "pluginsdk/host/world.h"
#include "pluginsdk/host/wrapper_audit.h"
#include "pluginsdk/plugin_descriptor.h"
#include "reference/reference_frame.h"
#include "scene/default_scene.h"
#include "scene/replay_scene.h"

namespace quillmark::host {

CheckContext::CheckContext(const Check& check, std::string plugin, std::uint64_t seed,
                           std::filesystem::path failureFolder)
    : name_(check.name),
      load_(check.load),
      plugin_(std::move(plugin)),
      seed_(seed),
      failureFolder_(std::move(failureFolder)),
      // Before the module is loaded, so that its threads are told from the
      // host's own.
      threadsBefore_(platform::threadCount()) {
  if (load_ == Load::Fresh) return;
  module_ = std::make_unique<LoadedModule>(plugin_, load_ == Load::OnceAnyBuild
                                                        ? LoadedModule::BuildCheck::Skip
                                                        : LoadedModule::BuildCheck::Require);
}

CheckContext::~CheckContext() = default;

LoadedModule& CheckContext::module() {
  if (module_ == nullptr) {
    throw std::logic_error("the check " + std::string(name_) +
                           " opens its own loads of the module (Load::Fresh)");
  }
  return *module_;
}

LoadedModule CheckContext::freshLoad() const {
  if (module_ != nullptr) {
    throw std::logic_error("the check " + std::string(name_) +
                           " has the module opened for it, so a load of its own is not fresh");
  }
  return LoadedModule(plugin_);
}

void CheckContext::requireNoThreadLeft(LoadedModule& module, const std::string& when) const {
  const std::size_t left = threadsLeftRunning(threadsBefore_);
  if (left == 0) return;
  module.leaveOpen();
  throw CheckFailed(when + ": " + std::to_string(left) +
                    " thread(s) the module started still run after it was taken down" +
                    threadStartsText(module) +
                    " (the module is left loaded rather than closed under them)");
}

std::string CheckContext::failureStem(std::string_view suffix) const {
  return std::string(name_) + "-" + std::string(suffix);
}

void CheckContext::failWithScene(std::string_view suffix, const scene::ReplayScene& shown,
                                 const canvas::RecordedFrame* expected,
                                 const canvas::RecordedFrame* drawn, const std::string& message,
                                 std::uint64_t frame, std::string_view runCannotShow) const {
  try {
    FailureFiles files =
        writeFailureFiles(failureFolder_, failureStem(suffix), shown, expected, drawn);
    throw CheckFailed(message, std::move(files.sceneFile), std::move(files.pictures), frame,
                      std::string(runCannotShow));
  } catch (const CheckFailed&) {
    throw;
  } catch (const std::exception& error) {
    throw CheckFailed(message + " (the scene could not be written: " + error.what() + ")", {}, {},
                      0, std::string(runCannotShow));
  }
}

namespace {

constexpr int kCreateDeleteCycles = 300;
constexpr int kLoadUnloadCycles = 100;
constexpr std::uint64_t kGeneratedScenes = 400;
constexpr std::uint64_t kGeneratedReplays = 100;
// memory-growth: the frames of the long replay drawn before live bytes are
// first read (at least: the first reading waits for a round of the replay's
// changes to end), and how many readings, each after twice as many frames as
// the one before.
constexpr std::uint64_t kMemoryWarmUpFrames = 512;
constexpr int kMemoryReadings = 4;
// The least growth between two readings that counts as growing: bytes a
// frame of the stretch between them.
constexpr std::uint64_t kLeastGrowthPerFrame = 1;

using pluginsdk::host::WrapperAudit;

// Why `run`, drawing a failing scene from one load of the module, would not
// show a failure: said under it instead of the line that draws the scene.
constexpr std::string_view kRunMakesNoFault = "only the check makes an SDK call fail";
constexpr std::string_view kRunLoadsOnce =
    "the frame differs only from one load of the module to another, and run draws from one";
constexpr std::string_view kRunCyclesOnce =
    "it shows only after create/delete cycles within one load, and run makes one";

bool drawablesLeft() { return !pluginsdk::host::world().drawables().empty(); }

void require(bool ok, const std::string& message) {
  if (!ok) throw CheckFailed(message);
}

std::string describe(const canvas::CanvasOp& op) {
  std::ostringstream out;
  out.imbue(std::locale::classic());  // whatever global locale the module set
  out << op;
  return out.str();
}

// "" when equal; otherwise where and how the two differ.
std::string difference(const std::vector<canvas::CanvasOp>& expected,
                       const std::vector<canvas::CanvasOp>& actual) {
  const std::size_t common = std::min(expected.size(), actual.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (!(expected[i] == actual[i])) {
      return "canvas call " + std::to_string(i) + " is " + describe(actual[i]) + ", expected " +
             describe(expected[i]);
    }
  }
  if (expected.size() == actual.size()) return "";
  return std::to_string(actual.size()) + " canvas calls, expected " +
         std::to_string(expected.size());
}

// The failure files' suffix for a generated scene: seed-S-scene-N.
std::string sceneSuffix(std::uint64_t seed, std::uint64_t index) {
  return "seed-" + std::to_string(seed) + "-scene-" + std::to_string(index);
}

// "generated scene N of seed S".
std::string sceneName(std::uint64_t index, std::uint64_t seed) {
  return "generated scene " + std::to_string(index) + " of seed " + std::to_string(seed);
}

// Whom quillmark-panel applies to. Keyed on the class's name, which `new`
// refuses to give a project, so that an author who calls a plugin so by
// hand is told why it is held to Quillmark's panel.
constexpr std::string_view kQuillmarkOnly = "a plugin whose class is named \"Quillmark\" only";
static_assert(kQuillmarkOnly.find(reference::kPluginClass) != std::string_view::npos);

// Whether the module says it is Quillmark, whose panels the reference knows.
bool isQuillmark(const LoadedModule& module) {
  const char* pluginClass = module.descriptor().pluginClass;
  return pluginClass != nullptr && pluginClass == reference::kPluginClass;
}

// The frame the reference draws for a scene as it starts, its car list
// changing as it says.
canvas::RecordedFrame referenceFrame(const pluginsdk::host::Scene& scene,
                                     const scene::CarListChanges& changes) {
  const std::vector<canvas::CanvasOp> calledFor = reference::expectedFrame(scene, changes);
  canvas::RecordedFrame frame;
  frame.entries.assign(calledFor.begin(), calledFor.end());
  return frame;
}

// "generated replay N of seed S, frame F".
std::string replayFrameName(std::uint64_t index, std::uint64_t seed, std::uint64_t frame) {
  return "generated replay " + std::to_string(index) + " of seed " + std::to_string(seed) +
         ", frame " + std::to_string(frame);
}

// "the fault did not reach the host: F (FILE:LINE) made the call, and it or
// a function that called it caught the fault". The function that made the
// failing call is what the host knows for sure: where the catch is, it
// cannot see.
std::string swallowedText(const void* caller) {
  std::string text = "the fault did not reach the host";
  const std::string made = code_names::codeLocation(caller);
  if (!made.empty()) {
    text += ": " + made + " made the call, and it or a function that called it caught the fault";
  }
  return text;
}

// Descriptor fields: interface build, zero padding, texts, entry points.
void checkDescriptor(CheckContext& context) {
  const PluginDescriptor& d = context.module().descriptor();
  require(d.apiBuild == kPluginApiBuild, "apiBuild is " + std::to_string(d.apiBuild) +
                                             ", this host speaks " +
                                             std::to_string(kPluginApiBuild));
  require(d.padding0 == 0 && d.padding1 == 0, "padding fields are not zero");
  for (const pluginsdk::host::DescriptorText& each : pluginsdk::host::kDescriptorTexts) {
    const char* text = d.*each.field;
    require(text != nullptr && text[0] != '\0', std::string(each.name) + " is null or empty");
  }
  require(pluginsdk::isVersionText(d.versionText), "versionText " +
                                                       shownName(d.versionText, Quotes::Always) +
                                                       " is not major.minor.patch.build");
  require(d.createEntry != nullptr && d.deleteEntry != nullptr,
          "createEntry or deleteEntry is null");
}

// Hundreds of create/delete cycles within one load: no plugin object or
// wrapper is left after each.
void checkCreateDelete(CheckContext& context) {
  LoadedModule& module = context.module();
  const scene::ReplayScene shown = scene::defaultScene();
  const WrapperAudit audit;
  canvas::RecordedFrame first;
  for (int cycle = 0; cycle < kCreateDeleteCycles; ++cycle) {
    const std::string when = "after create/delete cycle " + std::to_string(cycle + 1);
    // A failure writes the default scene it came from.
    const auto fail = [&](const canvas::RecordedFrame* expected, const canvas::RecordedFrame* drawn,
                          const std::string& message, std::string_view runCannotShow = {}) {
      context.failWithScene("cycle-" + std::to_string(cycle + 1), shown, expected, drawn,
                            when + ": " + message, 0, runCannotShow);
    };
    canvas::RecordedFrame drawn;
    {
      PluginSession session(module, shown.scene);
      drawn = session.drawFrame();
      session.end();
      if (!session.pluginObjectGone()) fail(nullptr, &drawn, "the plugin object is still alive");
    }
    context.requireNoThreadLeft(module, when);
    if (audit.leaked() != 0 || audit.misused() != 0) fail(nullptr, &drawn, wrapperFaultLine(audit));
    if (drawablesLeft()) fail(nullptr, &drawn, "drawables left registered");
    if (cycle == 0) first = drawn;
    const std::string changed = difference(first.canvasOps(), drawn.canvasOps());
    if (!changed.empty())
      fail(&first, &drawn, "the frame differs from the first cycle's: " + changed, kRunCyclesOnce);
  }
}

// Load/unload cycles of the module file: nothing shares the manager, no
// wrapper is alive once the module is gone, and the module is gone from the
// process.
void checkLoadUnload(CheckContext& context) {
  const pluginsdk::host::Scene scene = scene::defaultScene().scene;
  const WrapperAudit audit;
  for (int cycle = 0; cycle < kLoadUnloadCycles; ++cycle) {
    const std::string when = "after load/unload cycle " + std::to_string(cycle + 1);
    std::weak_ptr<ManagerWrapper> manager;
    {
      LoadedModule module = context.freshLoad();
      {
        PluginSession session(module, scene);
        manager = session.manager();
        session.drawFrame();
        session.end();
      }
      context.requireNoThreadLeft(module, when);
      const std::size_t registeredAtUnload = module.unload();
      require(registeredAtUnload == 0,
              when + ": " + std::to_string(registeredAtUnload) +
                  " drawable(s) registered while the module was unloaded, never called");
    }
    require(manager.expired(), when + ": the module still shares the manager");
    require(!drawablesLeft(), when + ": drawables left registered");
    require(audit.leaked() == 0, when + ": " + wrapperFaultLine(audit));
    require(!platform::isModuleLoaded(context.plugin()),
            when +
                ": the module is still loaded after it was closed: an STB_GNU_UNIQUE symbol "
                "(built without -fno-gnu-unique), a thread still running, or a reference "
                "still held");
  }
}

// A fault at every SDK call of a full pass in turn reaches the host, leaves
// no wrapper behind and out of order, and the next pass is complete.
void checkFaults(CheckContext& context) {
  LoadedModule& module = context.module();
  const scene::ReplayScene shown = scene::defaultScene();
  PluginSession session(module, shown.scene);
  const canvas::RecordedFrame complete = session.drawFrame();
  const std::uint64_t calls = session.callsOfLastFrame().size();
  require(calls > 0, "a pass over the default scene makes no SDK call");
  const WrapperAudit audit;
  for (std::uint64_t n = 1; n <= calls; ++n) {
    session.failAtCall(n);
    bool reached = false;
    std::string other;
    try {
      session.drawFrame();
    } catch (const pluginsdk::host::SdkFault& fault) {
      reached = fault.callNumber() == n;
    } catch (const std::exception& error) {
      other = error.what();
    }
    session.failAtCall(0);
    const auto& made = session.callsOfLastFrame();
    const std::string at =
        "fault at call " + std::to_string(n) + " (" +
        std::string(n <= made.size() ? pluginsdk::host::operationName(made[n - 1]) : "never made") +
        ")";
    // A failure writes the default scene it came from.
    const auto fail = [&](const canvas::RecordedFrame* expected, const canvas::RecordedFrame* drawn,
                          const std::string& message) {
      context.failWithScene("call-" + std::to_string(n), shown, expected, drawn,
                            at + ": " + message, 0, kRunMakesNoFault);
    };
    if (!other.empty()) fail(nullptr, nullptr, "the host got another exception instead: " + other);
    if (!reached)
      fail(nullptr, nullptr, swallowedText(pluginsdk::host::world().failedCallCaller()));
    if (!audit.clean()) fail(nullptr, nullptr, wrapperFaultLine(audit));
    const canvas::RecordedFrame next = session.drawFrame();
    const std::string changed = difference(complete.canvasOps(), next.canvasOps());
    if (!changed.empty()) fail(&complete, &next, "the next pass is not complete: " + changed);
  }
  session.end();
  context.requireNoThreadLeft(module, "after the plugin was taken down");
}

// Generated scenes from the seed, all drawn in turn twice, each time by a
// fresh plugin object: nothing thrown, every wrapper released in order, the
// same frames both times.
void checkScenes(CheckContext& context) {
  const std::uint64_t seed = context.seed();
  // The scenes in turn, twice, each time from a fresh load of the module: a
  // plugin may draw from what it drew before (an animation), so the frames
  // are judged against those of the same start, not against the frame before.
  std::vector<canvas::RecordedFrame> firstRun;
  for (int run = 0; run < 2; ++run) {
    LoadedModule module = context.freshLoad();
    {
      PluginSession session(module, pluginsdk::host::Scene{});
      const WrapperAudit audit;
      for (std::uint64_t index = 0; index < kGeneratedScenes; ++index) {
        const scene::ReplayScene generated = generateScene(seed, index);
        const std::string where = sceneName(index, seed);
        const std::string suffix = sceneSuffix(seed, index);
        const canvas::RecordedFrame* expected = run == 0 ? nullptr : &firstRun[index];
        canvas::RecordedFrame drawn;
        try {
          drawn = session.drawScene(generated.scene, generated.carChanges);
        } catch (...) {
          context.failWithScene(suffix, generated, expected, &drawn,
                                where + ": the plugin threw " + describeCurrentException());
        }
        if (!audit.clean()) {
          context.failWithScene(suffix, generated, nullptr, &drawn,
                                where + ": " + wrapperFaultLine(audit));
        }
        if (run == 0) {
          firstRun.push_back(std::move(drawn));
          continue;
        }
        const std::string changed = difference(expected->canvasOps(), drawn.canvasOps());
        if (!changed.empty()) {
          context.failWithScene(suffix, generated, expected, &drawn,
                                where + ": drawn again from a fresh start, it differs: " + changed,
                                0, kRunLoadsOnce);
        }
      }
      session.end();
    }
    context.requireNoThreadLeft(module, "after the plugin was taken down");
  }
}

// A frame, then the take-down: the module leaves the process-wide state
// (host/process_state/process_state.h) as it found it; what the host put back
// after a call counts as changed.
void checkProcessState(CheckContext& context) {
  // The host's own handlers in place first: they are not the module's doing.
  installCrashReporter();
  takeStatePutBack();
  const ProcessState before = ProcessState::now();
  std::vector<StateChange> changes;
  // What the host put back after a call, and what still differs: the first
  // change of each kind.
  const auto look = [&](const std::string& when) {
    std::vector<StateChange> found = takeStatePutBack();
    for (StateChange& change : stateChanges(before, ProcessState::now(), when))
      found.push_back(std::move(change));
    for (StateChange& change : found) {
      const bool told = std::any_of(changes.begin(), changes.end(), [&](const StateChange& each) {
        return each.kind == change.kind;
      });
      if (!told) changes.push_back(std::move(change));
    }
  };
  {
    // Loaded only now: what its loading changes is the module's doing too.
    LoadedModule module = context.freshLoad();
    PluginSession session(module, scene::defaultScene().scene);
    session.drawFrame();
    look("after a frame");
    session.end();
  }
  look("after take-down");
  if (changes.empty()) return;
  std::string message = "the module changed ";
  for (std::size_t i = 0; i < changes.size(); ++i)
    message += (i > 0 ? ", " : "") + changeText(changes[i]);
  throw CheckFailed(message);
}

// For Quillmark only: each generated scene draws exactly the panels the
// reference frame calls for.
void checkQuillmarkPanel(CheckContext& context) {
  const LoadedModule& module = context.module();
  if (!isQuillmark(module)) {
    throw CheckNotApplicable("applies to " + std::string(kQuillmarkOnly));
  }
  const std::uint64_t seed = context.seed();
  PluginSession session(module, pluginsdk::host::Scene{});
  for (std::uint64_t index = 0; index < kGeneratedScenes; ++index) {
    const scene::ReplayScene generated = generateScene(seed, index);
    const canvas::RecordedFrame expected = referenceFrame(generated.scene, generated.carChanges);
    const canvas::RecordedFrame drawn = session.drawScene(generated.scene, generated.carChanges);
    const std::string changed = difference(expected.canvasOps(), drawn.canvasOps());
    if (!changed.empty()) {
      context.failWithScene(sceneSuffix(seed, index), generated, &expected, &drawn,
                            sceneName(index, seed) + ": " + changed);
    }
  }
  session.end();
}

// One generated replay drawn frame by frame, twice, each time from a fresh
// load of the module; fails at the first frame that is wrong, having written
// the replay.
void checkOneReplay(CheckContext& context, bool quillmark, std::uint64_t index) {
  const std::uint64_t seed = context.seed();
  const scene::ReplayScene replay = generateReplay(seed, index);
  // One past the last entry's frame, which holds.
  const std::uint64_t frames = scene::framesOfReplay(replay) + 1;
  const auto& drawables = pluginsdk::host::world().drawables();
  std::vector<canvas::RecordedFrame> firstRun;
  for (int run = 0; run < 2; ++run) {
    LoadedModule module = context.freshLoad();
    PluginSession session(module, pluginsdk::host::Scene{});
    const WrapperAudit audit;
    for (std::uint64_t frame = 1; frame <= frames; ++frame) {
      const std::string where = replayFrameName(index, seed, frame);
      const std::string suffix = "seed-" + std::to_string(seed) + "-replay-" +
                                 std::to_string(index) + "-frame-" + std::to_string(frame);
      const auto fail = [&](const canvas::RecordedFrame* expected,
                            const canvas::RecordedFrame& drawn, const std::string& message,
                            std::string_view runCannotShow = {}) {
        context.failWithScene(suffix, replay, expected, &drawn, where + ": " + message, frame,
                              runCannotShow);
      };
      const scene::SceneAtFrame at = scene::sceneAtFrame(replay, frame);
      const std::size_t drawablesBefore = drawables.size();
      canvas::RecordedFrame drawn;
      try {
        drawn = session.drawScene(at.scene, at.carChanges);
      } catch (...) {
        fail(nullptr, drawn, "the plugin threw " + describeCurrentException());
      }
      if (!audit.clean()) fail(nullptr, drawn, wrapperFaultLine(audit));
      if (drawables.size() != drawablesBefore) {
        fail(nullptr, drawn,
             std::to_string(drawables.size()) + " drawable(s) registered after the frame, " +
                 std::to_string(drawablesBefore) + " before it");
      }
      if (run == 0) {
        if (quillmark) {
          const canvas::RecordedFrame expected = referenceFrame(at.scene, at.carChanges);
          const std::string changed = difference(expected.canvasOps(), drawn.canvasOps());
          if (!changed.empty()) fail(&expected, drawn, "not the panels it calls for: " + changed);
        }
        firstRun.push_back(std::move(drawn));
      } else {
        const canvas::RecordedFrame& expected = firstRun[frame - 1];
        const std::string changed = difference(expected.canvasOps(), drawn.canvasOps());
        if (!changed.empty()) {
          fail(&expected, drawn, "drawn again from a fresh start, it differs: " + changed,
               kRunLoadsOnce);
        }
      }
    }
    session.end();
    context.requireNoThreadLeft(module, "after the plugin was taken down");
  }
}

// Generated replays from the seed, each drawn frame by frame twice, each time
// by a fresh plugin object: nothing thrown, every wrapper released in order
// and the drawables as they were in every frame, the same frames both times;
// for Quillmark, every frame exactly the panels the reference calls for in
// the scene as it stands then.
void checkReplays(CheckContext& context) {
  const bool quillmark = isQuillmark(context.freshLoad());
  for (std::uint64_t index = 0; index < kGeneratedReplays; ++index) {
    checkOneReplay(context, quillmark, index);
  }
}

// Whether `location` (code_names::codeLocation's text) names the standard
// library's code rather than the plugin's: a container's growth is made in
// the container, but the plugin's function that grew it is the news.
bool namesStandardLibrary(std::string_view location) {
  for (const std::string_view library :
       {"std::", "__gnu_cxx::", "void std::", "void __gnu_cxx::"}) {
    if (location.substr(0, library.size()) == library) return true;
  }
  return false;
}

// "; of what it allocated in the last N frames, B bytes are still live, the
// most (B in K block(s)) by FUNCTION (FILE:LINE)": the module's code that
// allocated the most of `blocks`, each named by its innermost caller in the
// module that is not the standard library's (else its innermost in the
// module); empty when no block came from the module's code.
std::string allocatedBy(const LoadedModule& module, const std::vector<RecordedBlock>& blocks,
                        std::uint64_t frames) {
  std::map<const void*, std::string> named;  // codeLocation is slow: once an address
  const auto name = [&](const void* address) -> const std::string& {
    auto found = named.find(address);
    if (found == named.end())
      found = named.emplace(address, code_names::codeLocation(address)).first;
    return found->second;
  };
  struct Allocator {
    std::uint64_t bytes = 0;
    std::uint64_t blocks = 0;
  };
  std::map<std::string, Allocator> byWhom;
  std::uint64_t moduleBytes = 0;
  for (const RecordedBlock& block : blocks) {
    const std::string* chosen = nullptr;
    for (std::size_t i = 0; i < block.callerCount; ++i) {
      if (!module.holdsCode(block.callers[i])) continue;
      const std::string& location = name(block.callers[i]);
      if (chosen == nullptr) chosen = &location;
      if (!namesStandardLibrary(location)) {
        chosen = &location;
        break;
      }
    }
    if (chosen == nullptr || chosen->empty()) continue;
    Allocator& allocator = byWhom[*chosen];
    allocator.bytes += block.bytes;
    ++allocator.blocks;
    moduleBytes += block.bytes;
  }
  if (byWhom.empty()) return "";
  const auto most = std::max_element(
      byWhom.begin(), byWhom.end(),
      [](const auto& a, const auto& b) { return a.second.bytes < b.second.bytes; });
  return "; of what the module allocated in the last " + std::to_string(frames) + " frames, " +
         std::to_string(moduleBytes) + " bytes are still live, the most (" +
         std::to_string(most->second.bytes) + " bytes in " + std::to_string(most->second.blocks) +
         " block(s)) by " + most->first;
}

// A long replay drawn frame by frame by one plugin object: what the plugin
// keeps allocated must stop growing. Live bytes are read after a warm-up and
// then each time as many frames again have been drawn as before (kMemoryReadings
// readings in all), always at the end of a round of the replay's changes, so
// that the scene and the host's own copy of it are the same at every reading;
// the module fails when they grew between every two readings, by at least
// kLeastGrowthPerFrame bytes a frame. The doubling is what makes a container
// that grows by doubling its storage show: its next doubling comes before
// twice the frames have passed.
void checkMemoryGrowth(CheckContext& context) {
  const std::string_view uncounted = uncountedReason();
  if (!uncounted.empty()) throw CheckNotApplicable(std::string(uncounted));
  LoadedModule& module = context.module();
  const std::uint64_t seed = context.seed();
  const std::uint64_t roundFrames = generateLongReplay(seed, 0).roundFrames;
  const std::uint64_t firstReading =
      (kMemoryWarmUpFrames + roundFrames - 1) / roundFrames * roundFrames;
  std::vector<std::uint64_t> readingFrames;
  for (int i = 0; i < kMemoryReadings; ++i) readingFrames.push_back(firstReading << i);
  const std::uint64_t frames = readingFrames.back();
  const scene::ReplayScene replay = generateLongReplay(seed, frames).replay;

  std::vector<std::uint64_t> live;
  std::vector<RecordedBlock> lastBlocks;
  {
    PluginSession session(module, pluginsdk::host::Scene{});
    session.keepCallLog(false);
    session.recordQueries(false);
    scene::ReplayPlayback playback(replay);
    // Who allocates over the last stretch: what it still holds at the end
    // is what grew.
    std::optional<AllocationRecording> recording;
    for (std::uint64_t frame = 1; frame <= frames; ++frame) {
      if (frame == readingFrames[kMemoryReadings - 2] + 1) recording.emplace();
      const scene::SceneAtFrame& at = playback.at(frame);
      try {
        session.drawScene(at.scene, at.carChanges);
      } catch (...) {
        context.failWithScene("seed-" + std::to_string(seed) + "-frame-" + std::to_string(frame),
                              replay, nullptr, nullptr,
                              "long replay of seed " + std::to_string(seed) + ", frame " +
                                  std::to_string(frame) + ": the plugin threw " +
                                  describeCurrentException(),
                              frame);
      }
      if (std::find(readingFrames.begin(), readingFrames.end(), frame) != readingFrames.end())
        live.push_back(liveBytes().value_or(0));
    }
    lastBlocks = recording->stillLive();
    recording.reset();
    session.end();
  }
  context.requireNoThreadLeft(module, "after the plugin was taken down");

  for (int i = 1; i < kMemoryReadings; ++i) {
    const std::uint64_t stretch = readingFrames[i] - readingFrames[i - 1];
    if (live[i] < live[i - 1] + kLeastGrowthPerFrame * stretch) return;
  }
  const std::uint64_t grown = live.back() - live.front();
  const std::uint64_t over = frames - readingFrames.front();
  char perFrame[32];
  std::snprintf(perFrame, sizeof perFrame, "%.1f",
                static_cast<double>(grown) / static_cast<double>(over));
  std::string message = "long replay of seed " + std::to_string(seed) +
                        ": live allocations grew by " + perFrame + " bytes a frame over " +
                        std::to_string(over) + " frames (" + std::to_string(live.front()) +
                        " bytes after frame " + std::to_string(readingFrames.front()) + ", " +
                        std::to_string(live.back()) + " after frame " + std::to_string(frames) +
                        "), between each two of " + std::to_string(kMemoryReadings) + " readings";
  message += allocatedBy(module, lastBlocks, frames - readingFrames[kMemoryReadings - 2]);
  context.failWithScene("seed-" + std::to_string(seed), replay, nullptr, nullptr, message, frames,
                        "run measures no memory (profile over the written scene shows the live "
                        "bytes after the first and the last frame)");
}

constexpr std::string_view kEveryModule = "every module";

// The one list of checks: a check is its function and its row here.
constexpr Check kChecks[] = {
    {"descriptor", kEveryModule, "apiBuild, zero padding, texts and entry points of `exports`",
     Load::OnceAnyBuild, &checkDescriptor},
    {"create-delete", kEveryModule,
     "create/delete cycles leave no plugin object, wrapper or drawable", Load::Once,
     &checkCreateDelete},
    {"load-unload", kEveryModule,
     "load/unload cycles leave nothing behind, the module itself included", Load::Fresh,
     &checkLoadUnload},
    {"faults", kEveryModule, "a fault at each SDK call reaches the host, leaves nothing behind",
     Load::Once, &checkFaults},
    {"scenes", kEveryModule,
     "generated scenes drawn twice, each from a fresh load: no throw, no wrapper left, same frames",
     Load::Fresh, &checkScenes},
    {"process-state", kEveryModule,
     "a frame and the take-down leave the process-wide state as they found it", Load::Fresh,
     &checkProcessState},
    {"quillmark-panel", kQuillmarkOnly,
     "each generated scene draws exactly the panels of Quillmark's reference", Load::Once,
     &checkQuillmarkPanel},
    {"replays", kEveryModule,
     "generated replays frame by frame, twice, each from a fresh load: no throw, no wrapper left, "
     "drawables kept, same frames; for a plugin whose class is named \"Quillmark\", its "
     "reference's "
     "panels",
     Load::Fresh, &checkReplays},
    {"memory-growth", kEveryModule,
     "a long replay drawn by one plugin object: what the plugin keeps allocated stops growing",
     Load::Once, &checkMemoryGrowth},
};

}  // namespace

std::span<const Check> allChecks() { return kChecks; }

std::string checkListText() {
  std::size_t width = 0;
  for (const Check& check : kChecks) width = std::max(width, check.name.size());
  std::string text;
  for (const Check& check : kChecks) {
    text += "  " + std::string(check.name) + std::string(width - check.name.size() + 2, ' ') +
            std::string(check.appliesTo) + "\n      " + std::string(check.summary) + "\n";
  }
  return text;
}

const Check* checkNamed(std::string_view name) {
  for (const Check& check : kChecks) {
    if (check.name == name) return &check;
  }
  return nullptr;
}

}  // namespace quillmark::host
