#include "host/output/progress_line.h"

#include <cstdio>
#include <iostream>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace quillmark::host {

namespace {

bool onTerminal() {
#if defined(_WIN32)
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

}  // namespace

ProgressLine::ProgressLine() : shown_(onTerminal()) {}

void ProgressLine::show(const std::string& text) {
  if (!shown_) return;
  clear();
  text_ = text;
  std::cerr << '\r' << text_ << std::flush;
}

void ProgressLine::clear() {
  if (!shown_ || text_.empty()) return;
  std::cerr << '\r' << std::string(text_.size(), ' ') << '\r' << std::flush;
  text_.clear();
}

}  // namespace quillmark::host
