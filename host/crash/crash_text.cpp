/*
 * Writes a crash code's platform name into the caller's fixed buffer without allocating, so a
 * crash handler can call it. TextBuffer appends each part in turn, cutting silently when full.
 */
#include "host/crash/crash_text.h"

#include "host/platform/crash.h"

namespace quillmark::host {

namespace {

// Appends to a fixed buffer, cutting what does not fit.
class TextBuffer {
 public:
  TextBuffer(char* text, std::size_t size) : text_(text), size_(size) {
    if (size_ > 0) text_[0] = '\0';
  }
  TextBuffer& operator<<(const char* part) {
    while (*part != '\0' && used_ + 1 < size_) text_[used_++] = *part++;
    if (size_ > 0) text_[used_] = '\0';
    return *this;
  }

 private:
  char* text_;
  std::size_t size_;
  std::size_t used_ = 0;
};

}  // namespace

const char* crashText(unsigned long code, char* text, std::size_t size) noexcept {
  TextBuffer out(text, size);
  const platform::CrashName name = platform::crashName(code);
  out << name.kind << " " << name.number << " (" << name.description << ")";
  return text;
}

}  // namespace quillmark::host
