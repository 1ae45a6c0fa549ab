#include "host/module/threads.h"

#include <algorithm>
#include <string>
#include <vector>

#include "code_names/code_location.h"
#include "host/platform/process.h"
#include "host/platform/thread_starts.h"

namespace quillmark::host {

std::size_t threadsLeftRunning(std::size_t threadsBefore) {
  const std::size_t threads = platform::threadCount();
  return threads > threadsBefore ? threads - threadsBefore : 0;
}

std::string threadStartsText(const LoadedModule& module) {
  // The first frame of `frames` in the module's code, named; "" for none.
  const auto named = [&](const std::vector<const void*>& frames) {
    const auto inModule = std::find_if(frames.begin(), frames.end(),
                                       [&](const void* frame) { return module.holdsCode(frame); });
    return inModule == frames.end() ? std::string() : code_names::codeLocation(*inModule);
  };
  // Each place once, in the order found, after `words`.
  const auto listed = [](const char* words, const std::vector<std::string>& places) {
    std::string text;
    for (auto place = places.begin(); place != places.end(); ++place) {
      if (place->empty() || std::find(places.begin(), place, *place) != place) continue;
      text += (text.empty() ? words : ", ") + *place;
    }
    return text;
  };
  std::vector<std::string> starts;
  for (const platform::ThreadStart& start : platform::notedThreadStarts()) {
    if (start.running) starts.push_back(named(start.frames));
  }
  if (std::string text = listed(", started by ", starts); !text.empty()) return text;
  // A thread is most often waiting in the C or C++ runtime linked into the
  // module, so it is named by the first of its frames in the module that is
  // the plugin's own code, by a file of the plugin's project (a relative
  // name, as the kit compiles plugin code; the runtimes' names are absolute,
  // from the toolchain's build); else by the first C++ function's name (a
  // std::thread's runner names the plugin's function it runs); else the
  // first in the module.
  const auto ownFile = [](const std::string& place) {
    const std::size_t file = place.rfind(" (");
    return file != std::string::npos && place.size() > file + 2 && place[file + 2] != '/' &&
           place.find("addr2line", file) == std::string::npos;
  };
  const auto cxxFunction = [](const std::string& place) {
    return place.find("::") != std::string::npos;
  };
  std::vector<std::string> running;
  for (const std::vector<const void*>& stack : platform::runningThreadStacks()) {
    std::vector<std::string> places;
    for (const void* frame : stack) {
      if (module.holdsCode(frame)) places.push_back(code_names::codeLocation(frame));
    }
    auto chosen = std::find_if(places.begin(), places.end(), ownFile);
    if (chosen == places.end()) chosen = std::find_if(places.begin(), places.end(), cxxFunction);
    if (chosen == places.end()) chosen = places.begin();
    if (chosen != places.end()) running.push_back(*chosen);
  }
  return listed(", running ", running);
}

void refuseThreadsLeftRunning(LoadedModule& module, std::size_t threadsBefore) {
  if (const std::size_t left = threadsLeftRunning(threadsBefore); left > 0) {
    module.leaveOpen();
    throw ModuleStillRunning(module.shownPath() + ": " + std::to_string(left) +
                             " thread(s) it started still run after it was taken down" +
                             threadStartsText(module) +
                             "; the "
                             "module is left loaded and nothing is written");
  }
}

}  // namespace quillmark::host
