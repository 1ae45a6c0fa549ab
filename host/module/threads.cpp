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
  std::vector<std::string> named;
  for (const platform::ThreadStart& start : platform::notedThreadStarts()) {
    if (!start.running) continue;
    const std::vector<const void*>& frames = start.frames;
    const auto inModule = std::find_if(frames.begin(), frames.end(),
                                       [&](const void* frame) { return module.holdsCode(frame); });
    if (inModule == frames.end()) continue;
    std::string where = code_names::codeLocation(*inModule);
    if (!where.empty() && std::find(named.begin(), named.end(), where) == named.end())
      named.push_back(std::move(where));
  }
  std::string text;
  for (std::size_t i = 0; i < named.size(); ++i)
    text += (i == 0 ? ", started by " : ", ") + named[i];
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
