// Wrappers a plugin held too long or released out of order, and SDK calls it
// misused, named for a person: the type, the SDK call that made it, what the
// host was doing then, and the plugin's code that made the call
// (code_names::codeLocation).
#pragma once

#include <string>
#include <vector>

#include "pluginsdk/host/wrapper_audit.h"

namespace quillmark::host {

// "CarWrapper from ArrayWrapper::Get in frame 2, called by FUNCTION (FILE:LINE)".
std::string wrapperText(const pluginsdk::WrapperOrigin& origin);

// "BaseCameraWrapper::GetViewTarget on a null CameraWrapper from
// GameWrapper::GetCamera in frame 0, called by FUNCTION (FILE:LINE); ask …".
// Once the module that made the call is unloaded, its function can no longer
// be named: the sentence keepMisusesNamed made while it was loaded, when it
// made one for this misuse.
std::string misuseSentence(const pluginsdk::host::Misuse& misuse);

// Makes now, while the plugin's module is loaded, the sentences of the
// misuses misuseSentence may be asked for after it is unloaded: the first
// since the world's reset after the first `count`, and the latest
// (World::misuseAfter). Called as a session ends.
void keepMisusesNamed(std::uint64_t count);

// What the audit found since it started, a sentence each: the first misused
// call, every wrapper still alive, then the latest release out of order.
// None when it is clean.
std::vector<std::string> wrapperFaults(const pluginsdk::host::WrapperAudit& audit);

// The faults in one line, for a check's message: the first misused call, or
// how many wrappers are still alive and the oldest of them, or the latest
// release out of order.
std::string wrapperFaultLine(const pluginsdk::host::WrapperAudit& audit);

}  // namespace quillmark::host
