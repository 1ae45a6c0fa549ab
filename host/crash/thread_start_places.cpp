#include "host/crash/thread_start_places.h"

#include <algorithm>
#include <vector>

#include "code_names/code_location.h"
#include "host/platform/crash.h"
#include "host/platform/thread_starts.h"

namespace quillmark::host {

std::string threadStartPlaces(StartedThreads which) {
  // Each place once: a plugin that starts a pool from one function is named
  // once, not once a thread.
  std::vector<std::string> places;
  for (const platform::ThreadStart& start : platform::notedThreadStarts()) {
    if (!(which == StartedThreads::Running ? start.running : start.joinable)) continue;
    const void* const frame = platform::firstModuleFrame(start.frames.data(), start.frames.size());
    if (frame == nullptr) continue;
    std::string place = code_names::codeLocation(frame);
    if (!place.empty() && std::find(places.begin(), places.end(), place) == places.end())
      places.push_back(std::move(place));
  }
  std::string text;
  for (const std::string& place : places) text += (text.empty() ? "" : ", ") + place;
  return text;
}

}  // namespace quillmark::host
