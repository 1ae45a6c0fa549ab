/*
 * Moves the program's own output onto a private copy of descriptor 1 and points descriptor 1 at
 * standard error, once. finishStandardOutput then flushes whichever stream ended up in use and
 * turns lost output into OutputError.
 */
#include "host/output/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <locale>

#include "host/output/descriptor_buffer.h"
#include "host/platform/descriptors.h"

namespace quillmark::host {

namespace {

DescriptorBuffer* taken = nullptr;
int takenDescriptor = 1;

[[noreturn]] void lost(int reason) {
  throw OutputError(std::string("cannot write standard output: ") + std::strerror(reason));
}

}  // namespace

std::ostream& takeStandardOutput() {
  static std::ostream* stream = [] {
    // Flushed first, so whatever was already buffered reaches the real standard output rather than
    // standard error.
    std::cout.flush();
    std::fflush(stdout);
    // Should either step fail, output stays shared: untidy, but nothing is lost.
    const int own = platform::duplicateDescriptor(1);
    if (own < 0) return static_cast<std::ostream*>(&std::cout);
    if (!platform::sendStandardOutputToStandardError()) {
      platform::closeDescriptor(own);
      return static_cast<std::ostream*>(&std::cout);
    }
    static DescriptorBuffer buffer(own);
    takenDescriptor = own;
    taken = &buffer;
    static std::ostream out(&buffer);
    out.imbue(std::locale::classic());  // whatever global locale a module sets
    return &out;
  }();
  return *stream;
}

int standardOutputDescriptor() { return takenDescriptor; }

void finishStandardOutput() {
  // taken is set only when both the copy and the redirect succeeded.
  if (taken != nullptr) {
    takeStandardOutput().flush();
    if (const auto failure = taken->failure()) lost(*failure);
    return;
  }
  // Cleared so that the reported reason is the flush's own errno; EIO is used when the flush set
  // none.
  errno = 0;
  std::cout.flush();
  const bool coutFailed = !std::cout;
  if (std::fflush(stdout) != 0 || std::ferror(stdout) || coutFailed) lost(errno != 0 ? errno : EIO);
}

}  // namespace quillmark::host
