// Windows: the host does not see threads start, so a thread left running is
// only counted (platform::threadCount).
#include "host/platform/thread_starts.h"

namespace quillmark::host::platform {

std::vector<ThreadStart> notedThreadStarts() { return {}; }

}  // namespace quillmark::host::platform
