/*
 * Formats a crash code into a fixed buffer the caller supplies, with no allocation, so that a
 * crash handler can use it. On Windows the code is written as eight hex digits with a short name;
 * elsewhere it is the signal number with the C library's description of it.
 */
#include "host/session/crash_text.h"

#if !defined(_WIN32)
#include <string.h>
#endif

namespace quillmark::host {

namespace {

// Appends to a fixed buffer, cutting what does not fit.
class TextBuffer {
 public:
  TextBuffer(char* text, std::size_t size) : text_(text), size_(size) {
    if (size_ > 0) text_[0] = '\0';
  }
  // It stops one byte short of the end so the terminator always fits, and a zero-size buffer takes
  // nothing.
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

#if defined(_WIN32)
const char* exceptionName(unsigned long code) {
  switch (code) {
    case 0xC0000005:
      return "access violation";
    case 0xC000001D:
      return "illegal instruction";
    case 0xC00000FD:
      return "stack overflow";
    case 0xC0000094:
      return "integer division by zero";
    case 0xC0000096:
      return "privileged instruction";
    case 0xC0000006:
      return "in-page error";
    case 0xC0000409:  // STATUS_STACK_BUFFER_OVERRUN, also raised by __fastfail
      return "fast fail";
    default:
      return "unhandled exception";
  }
}
#endif

}  // namespace

const char* crashText(unsigned long code, char* text, std::size_t size) noexcept {
  TextBuffer out(text, size);
#if defined(_WIN32)
  char hex[11] = "0x";
  // One nibble per digit, most significant first, from bits 28-4i down to bits 0-3; for example,
  // code 255 gives 0x000000FF.
  for (int i = 0; i < 8; ++i) hex[2 + i] = "0123456789ABCDEF"[(code >> (28 - 4 * i)) & 0xF];
  hex[10] = '\0';
  out << "exception " << hex << " (" << exceptionName(code) << ")";
#else
  char digits[24];
  char* first = digits + sizeof digits - 1;
  *first = '\0';
  unsigned long rest = code;
  // The digits are written backward from the buffer's end, so code 11 leaves `first` at "11". The
  // do-while makes code 0 give "0".
  do {
    *--first = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  const char* description = sigdescr_np(static_cast<int>(code));
  out << "signal " << first << " (" << (description != nullptr ? description : "unknown signal")
      << ")";
#endif
  return text;
}

}  // namespace quillmark::host
