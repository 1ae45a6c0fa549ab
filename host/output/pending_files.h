// The temporary files an output leaves in its target's folder until it is
// put in place (host/output/output_files.h), kept where a crash or an
// interrupt can remove them.
#pragma once

#include <string>

namespace quillmark::host {

// The `attempt`th name for a temporary file in `folder`: short whatever the
// target's name, so any name the system takes as a target works.
std::string temporaryPath(const std::string& folder, int attempt);

// Notes a temporary file that a crash or an interrupt must remove; returns
// the slot forgetPendingFile takes, or -1 past the few kept.
int notePendingFile(const std::string& path);
void forgetPendingFile(int slot);

// Removes every temporary file noted and not forgotten. Safe to call from a
// signal handler, for when the process ends by a crash or an interrupt.
void removePendingFiles() noexcept;

}  // namespace quillmark::host
