// Windows job objects, which hold the processes started under this one: the
// program's own (platform::keepDescendants) and each of validate's checks'
// (host/validate/child_process_windows.cpp). Windows only.
#pragma once

#include <windows.h>

#include <cstddef>

namespace quillmark::host::platform {

// A new job whose processes all end when its last handle closes
// (JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE), or null when the system would not
// make one.
HANDLE killOnCloseJob();

// Ends every process in `job` but `spared` (0 for none), waiting for each,
// and returns how many it ended. Processes started while it works are
// ended too.
std::size_t endProcessesInJob(HANDLE job, DWORD spared);

}  // namespace quillmark::host::platform
