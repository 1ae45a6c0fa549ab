// A stream buffer over a file descriptor, written out on every flush, which
// remembers the system's reason when a write fails: standard output and the
// output files write through it, so a lost write is told with its reason.
#pragma once

#include <cstddef>
#include <optional>
#include <streambuf>
#include <vector>

namespace quillmark::host {

class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd, std::size_t size = 4096);

  // The reason (an errno value) the first failed write gave, if any failed.
  std::optional<int> failure() const { return failure_; }

 protected:
  int_type overflow(int_type c) override;
  // A piece of half the buffer or more goes straight to the descriptor,
  // after what is buffered, rather than being copied through.
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int sync() override;

 private:
  // Writes [data, data + size) whole; false, with the reason kept, if not.
  bool writeAll(const char* data, std::size_t size);

  int fd_;
  std::optional<int> failure_;
  std::vector<char> buffer_;
};

}  // namespace quillmark::host
