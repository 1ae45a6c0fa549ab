// The crash reporter: what the host is doing with which module, so that a
// crash in the module's code is named in one line ("quillmark-host:
// plugins/x.so crashed in frame 3: signal 11 (Segmentation fault)") before
// the crash takes its course. The module runs in the host's process, as in
// the real host, so a crash in it ends the process; the user is still told
// where. On Windows the crash then ends the process at once with its
// exception code as the exit status, with no crash dialog and no debugger,
// which is also what lets `validate` judge a child that crashed. On Linux,
// std::terminate called with no exception active while the host calls a
// module is the module's failure (endAsModuleFailure) rather than a crash,
// named with the module's code that called it and where it started any
// std::thread still joinable (destroying one calls it); a module on Windows
// has a C++ runtime of its own, whose terminate the host does not hear of.
#pragma once

namespace quillmark::host {

// Called by the crash reporter, after it has said where, before the crash
// takes its course; it may only do what a signal handler may. Also called
// before the process ends when the module calls exit.
void setCrashCleanup(void (*cleanup)() noexcept);

// Calls the crash cleanup set, if any; what a signal handler may do.
void runCrashCleanup() noexcept;

// Installs the crash reporter; the first call does, later calls change
// nothing.
void installCrashReporter();

// For SIGPIPE's handler (platform::endQuietlyWhenReaderStops): while the host
// calls a module, a pipe that breaks is the module's own (the host writes
// nothing of its own then), and this names it in one line, "quillmark-host:
// M wrote to a pipe with no reader in frame 3 (SIGPIPE)"; otherwise it is the
// host's reader that stopped, and it says nothing. What a signal handler may.
void reportBrokenPipe() noexcept;

}  // namespace quillmark::host
