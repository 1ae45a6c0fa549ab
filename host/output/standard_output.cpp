#include "host/output/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <streambuf>

#include "host/platform/platform.h"

namespace quillmark::host {

namespace {

// A stream buffer over a file descriptor, written out on every flush, which
// remembers the system's reason when a write fails.
class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }

  // The reason the first failed write gave, if any failed.
  std::optional<int> failure() const { return failure_; }

 protected:
  int_type overflow(int_type c) override {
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
      const long n = platform::writeDescriptor(fd_, next, static_cast<std::size_t>(pptr() - next));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (!failure_) failure_ = n < 0 ? errno : EIO;
        setp(buffer_, buffer_ + sizeof buffer_);  // what could not be written is lost
        return -1;
      }
      next += n;
    }
    setp(buffer_, buffer_ + sizeof buffer_);
    return 0;
  }

 private:
  int fd_;
  std::optional<int> failure_;
  char buffer_[4096];
};

DescriptorBuffer* taken = nullptr;

[[noreturn]] void lost(int reason) {
  throw OutputError(std::string("cannot write standard output: ") + std::strerror(reason));
}

}  // namespace

std::ostream& takeStandardOutput() {
  static std::ostream* stream = [] {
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
    taken = &buffer;
    static std::ostream out(&buffer);
    return &out;
  }();
  return *stream;
}

void finishStandardOutput() {
  if (taken != nullptr) {
    takeStandardOutput().flush();
    if (const auto failure = taken->failure()) lost(*failure);
    return;
  }
  errno = 0;
  std::cout.flush();
  const bool coutFailed = !std::cout;
  if (std::fflush(stdout) != 0 || std::ferror(stdout) || coutFailed) lost(errno != 0 ? errno : EIO);
}

}  // namespace quillmark::host
