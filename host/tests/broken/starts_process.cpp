// Broken on purpose, for Windows: in onLoad, starts a process that outlives
// it, qm-sleeper.exe from the module's own folder, which sleeps for a
// minute, and never ends it. Detached, with no console: Wine would start a
// console host for a console of its own, a second process.
#include <windows.h>

#include <string>

#include "pluginsdk/plugin_entry.h"

namespace {

// The sleeper's path: beside this module.
std::string sleeperPath() {
  HMODULE self = nullptr;
  GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCSTR>(&sleeperPath), &self);
  char path[MAX_PATH] = {};
  GetModuleFileNameA(self, path, MAX_PATH);
  std::string folder = path;
  folder.resize(folder.find_last_of("\\/") + 1);
  return folder + "qm-sleeper.exe";
}

class StartsProcess final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override {
    std::string commandLine = "\"" + sleeperPath() + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS,
                       nullptr, nullptr, &startup, &started)) {
      CloseHandle(started.hThread);
      CloseHandle(started.hProcess);
    }
    gameHandle->RegisterDrawable([](CanvasWrapper) {});
  }
};

}  // namespace

PLUGINSDK_DEFINE_PLUGIN(StartsProcess, "StartsProcess", "0.0.0.1", 0x10);
