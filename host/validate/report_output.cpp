/*
 * Keeps the validator's report apart from anything else the process prints.
 * takeStandardOutputForReport flushes pending output, keeps a duplicate of descriptor 1, points
 * descriptor 1 (and on Windows the standard output handle) at standard error, and returns a stream
 * writing to the kept duplicate. DescriptorBuffer collects up to 4096 bytes and hands them to the
 * platform's raw write. Buffer and stream are function statics, so the returned reference stays
 * valid after the call.
 */
#include "report_output.h"

#include <cstdio>
#include <iostream>
#include <streambuf>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace quillmark::host {

namespace {

#if defined(_WIN32)
int duplicate(int fd) { return _dup(fd); }
int redirect(int from, int to) { return _dup2(from, to); }
void closeDescriptor(int fd) { _close(fd); }
long writeSome(int fd, const char* data, std::size_t size) {
  return _write(fd, data, static_cast<unsigned>(size));
}
#else
int duplicate(int fd) { return dup(fd); }
int redirect(int from, int to) { return dup2(from, to); }
void closeDescriptor(int fd) { close(fd); }
long writeSome(int fd, const char* data, std::size_t size) { return write(fd, data, size); }
#endif

// A stream buffer over a file descriptor, written out on every flush.
class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }

 protected:
  int_type overflow(int_type c) override {
    // Empties the full buffer first so there is room for c; a failed write returns eof, which
    // makes the stream's put fail.
    if (sync() != 0) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override {
    const char* next = pbase();
    while (next < pptr()) {
      const long n = writeSome(fd_, next, static_cast<std::size_t>(pptr() - next));
      // On an error or zero-byte write the pointers are left as they were, so the unwritten bytes
      // stay pending.
      if (n <= 0) return -1;
      next += n;
    }
    setp(buffer_, buffer_ + sizeof buffer_);
    return 0;
  }

 private:
  int fd_;
  char buffer_[4096];
};

}  // namespace

std::ostream& takeStandardOutputForReport() {
  // Both layers are flushed before descriptors move, so text already buffered reaches the original
  // standard output rather than standard error.
  std::cout.flush();
  std::fflush(stdout);
  // Should either step fail, output stays shared: untidy, but nothing is lost.
  const int report = duplicate(1);
  if (report < 0) return std::cout;
  if (redirect(2, 1) < 0) {
    closeDescriptor(report);
    return std::cout;
  }
#if defined(_WIN32)
  SetStdHandle(STD_OUTPUT_HANDLE, GetStdHandle(STD_ERROR_HANDLE));
#endif
  static DescriptorBuffer buffer(report);
  static std::ostream stream(&buffer);
  return stream;
}

}  // namespace quillmark::host
