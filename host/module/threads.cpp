#include "host/module/threads.h"

#include <algorithm>
#include <optional>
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
  // the plugin's own code, in a file of the plugin's project; else by the
  // first C++ function (a std::thread's runner names the plugin's function
  // it runs); else the first in the module.
  std::vector<std::string> running;  // each place once
  for (const std::vector<const void*>& stack : platform::runningThreadStacks()) {
    std::vector<code_names::CodePlace> places;
    for (const void* frame : stack) {
      if (!module.holdsCode(frame)) continue;
      if (std::optional<code_names::CodePlace> place = code_names::codePlace(frame))
        places.push_back(std::move(*place));
    }
    auto chosen =
        std::find_if(places.begin(), places.end(),
                     [](const code_names::CodePlace& place) { return place.inProjectFile(); });
    if (chosen == places.end()) {
      chosen = std::find_if(places.begin(), places.end(), [](const code_names::CodePlace& place) {
        return place.function.find("::") != std::string::npos;
      });
    }
    if (chosen == places.end()) chosen = places.begin();
    if (chosen == places.end()) continue;
    std::string text = code_names::placeText(*chosen);
    if (std::find(running.begin(), running.end(), text) == running.end())
      running.push_back(std::move(text));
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
