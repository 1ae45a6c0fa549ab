#include "host/output/descriptor_buffer.h"

#include <cerrno>

#include "host/platform/platform.h"

namespace quillmark::host {

DescriptorBuffer::DescriptorBuffer(int fd, std::size_t size) : fd_(fd), buffer_(size) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
  if (sync() != 0) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int DescriptorBuffer::sync() {
  const char* next = pbase();
  while (next < pptr()) {
    const long n = platform::writeDescriptor(fd_, next, static_cast<std::size_t>(pptr() - next));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (!failure_) failure_ = n < 0 ? errno : EIO;
      setp(buffer_.data(), buffer_.data() + buffer_.size());  // what could not be written is lost
      return -1;
    }
    next += n;
  }
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return 0;
}

}  // namespace quillmark::host
