// This process: its program's file, its id and its threads; a word of the
// command line that starts another program; ending it at once; the
// processes started under it.
#pragma once

#include <cstddef>
#include <string>

namespace quillmark::host::platform {

// This program's own file; empty when the system will not tell.
std::string programPath();
// This process's id.
long processId();
// How many threads the process has now; 0 when the system cannot tell.
std::size_t threadCount();

// Ends the process at once with `status`: no exit handler, static
// destructor or module's unloading code runs, and no buffer is flushed.
[[noreturn]] void endNow(int status) noexcept;

// Has `hook` called when anything in the process calls quick_exit (as
// std::at_quick_exit), where the C runtime has quick_exit at all.
void atQuickExit(void (*hook)());

// Has `hook` called, with the function's name ("_exit", "_Exit"), when
// anything in this process calls _exit or _Exit, which run no exit handler
// for atexit to see; the process then ends with the status asked, unless
// the hook ends it first. A process forked from this one is not watched
// unless it asks again (watchImmediateExitsHere). Only where the program
// can see the calls: on Linux, where it exports both functions for the
// modules it loads to bind to, and not in a sanitizer's build, whose
// runtime defines them itself. On Windows a module ends the process through
// a C runtime of its own.
void atImmediateExit(void (*hook)(const char* called));
// In a process forked from the one that asked above: this one is watched
// too.
void watchImmediateExitsHere();

// Makes the processes started under this one, however they leave it (a
// fork that calls setsid and forks again, a daemon), stay findable by
// endDescendants: on Linux this process becomes the child subreaper its
// orphaned descendants are handed to; on Windows it puts itself in a job
// object that ends every process in it when this one ends
// (JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE), which what it starts inherits.
void keepDescendants();

// Ends every process under this one, waiting for each, and returns how many
// were still running (an ended one not yet waited for is not counted).
// Call it when no process under this one is wanted any more.
std::size_t endDescendants();

}  // namespace quillmark::host::platform
