// How a crash is named, the one wording for `run`'s line about a module that
// crashed and `validate`'s about a check's child that did: "signal 11
// (Segmentation fault)" on POSIX, "exception 0xC0000005 (access violation)"
// on Windows. Written without allocating, so that a crash handler can use it.
#pragma once

#include <cstddef>

namespace quillmark::host {

// Writes the crash's name into `text` (NUL-terminated, cut to fit) and
// returns `text`. `code` is the signal number on POSIX, the exception code
// on Windows.
const char* crashText(unsigned long code, char* text, std::size_t size) noexcept;

// Room enough for any crash's name.
inline constexpr std::size_t kCrashTextSize = 80;

}  // namespace quillmark::host
