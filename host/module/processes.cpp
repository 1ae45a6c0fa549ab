/*
 * Turns the count platform::endDescendants returns into a ModuleFault naming the module.
 */
#include "host/module/processes.h"

#include "host/crash/thrown.h"
#include "host/platform/process.h"

namespace quillmark::host {

std::string processesLeftText(std::size_t count) {
  // One gives "left 1 process running…", three "left 3 processes running…".
  return "left " + std::to_string(count) + (count == 1 ? " process" : " processes") +
         " running after it was taken down";
}

void refuseProcessesLeftRunning(const std::string& shownModule) {
  // Zero throws nothing.
  if (const std::size_t left = platform::endDescendants(); left > 0)
    throw ModuleFault(shownModule + " " + processesLeftText(left));
}

}  // namespace quillmark::host
