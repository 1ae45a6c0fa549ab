/*
 * Buffers stream output and writes it to a descriptor when the buffer fills, on flush, or directly
 * for large pieces. writeAll retries partial and interrupted writes and keeps only the first
 * failure's errno.
 */
#include "host/output/descriptor_buffer.h"

#include <cerrno>

#include "host/platform/descriptors.h"

namespace quillmark::host {

DescriptorBuffer::DescriptorBuffer(int fd, std::size_t size) : fd_(fd), buffer_(size) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
  // Empties the buffer first, so the put area has room for `c` afterwards; if that write fails,
  // `c` is not stored.
  if (sync() != 0) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

std::streamsize DescriptorBuffer::xsputn(const char* data, std::streamsize size) {
  // With the default 4096 bytes, pieces under 2048 are copied into the buffer and larger ones are
  // written directly.
  if (size < static_cast<std::streamsize>(buffer_.size() / 2))
    return std::streambuf::xsputn(data, size);
  if (sync() != 0) return 0;
  return writeAll(data, static_cast<std::size_t>(size)) ? size : 0;
}

int DescriptorBuffer::sync() {
  const bool written = writeAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  // What could not be written is lost.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return written ? 0 : -1;
}

bool DescriptorBuffer::writeAll(const char* data, std::size_t size) {
  const char* const end = data + size;
  while (data < end) {
    const long n = platform::writeDescriptor(fd_, data, static_cast<std::size_t>(end - data));
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes would loop forever, so it ends the loop and is recorded as EIO.
    if (n <= 0) {
      if (!failure_) failure_ = n < 0 ? errno : EIO;
      return false;
    }
    data += n;
  }
  return true;
}

}  // namespace quillmark::host
