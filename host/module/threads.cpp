#include "host/module/threads.h"

#include <algorithm>
#include <string>
#include <vector>

#include "code_names/code_location.h"
#include "host/crash/thread_start_places.h"
#include "host/platform/process.h"
#include "host/platform/thread_starts.h"

namespace quillmark::host {

std::size_t threadsLeftRunning(std::size_t threadsBefore) {
  const std::size_t threads = platform::threadCount();
  return threads > threadsBefore ? threads - threadsBefore : 0;
}

std::string threadStartsText(const LoadedModule& module) {
  if (std::string started = threadStartPlaces(StartedThreads::Running); !started.empty())
    return ", started by " + started;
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
  std::vector<std::string> running;  // each place once
  for (const std::vector<const void*>& stack : platform::runningThreadStacks()) {
    std::vector<std::string> places;
    for (const void* frame : stack) {
      if (module.holdsCode(frame)) places.push_back(code_names::codeLocation(frame));
    }
    auto chosen = std::find_if(places.begin(), places.end(), ownFile);
    if (chosen == places.end()) chosen = std::find_if(places.begin(), places.end(), cxxFunction);
    if (chosen == places.end()) chosen = places.begin();
    if (chosen != places.end() &&
        std::find(running.begin(), running.end(), *chosen) == running.end())
      running.push_back(*chosen);
  }
  std::string text;
  for (const std::string& place : running) text += (text.empty() ? ", running " : ", ") + place;
  return text;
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
