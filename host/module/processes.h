// The processes a module started and left running: however they left it (a
// new session, a new process group, a daemon's double fork), the host keeps
// them under it (platform::keepDescendants) and ends them before it reports.
#pragma once

#include <cstddef>
#include <string>

namespace quillmark::host {

// "left 1 process running after it was taken down": what a module did that
// left `count` processes, after its name.
std::string processesLeftText(std::size_t count);

// After a command has taken the plugin down: ends every process under the
// host, and when any was still running throws ModuleFault, "M left 1 process
// running after it was taken down", `shownModule` being M.
void refuseProcessesLeftRunning(const std::string& shownModule);

}  // namespace quillmark::host
