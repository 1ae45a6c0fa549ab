/*
 * Draws one status line on standard error, only when standard error was a terminal when the object
 * was made.
 */
#include "host/output/progress_line.h"

#include <iostream>

#include "host/platform/descriptors.h"

namespace quillmark::host {

ProgressLine::ProgressLine() : shown_(platform::isTerminal(2)) {}

void ProgressLine::show(const std::string& text) {
  if (!shown_) return;
  clear();
  text_ = text;
  std::cerr << '\r' << text_ << std::flush;
}

void ProgressLine::clear() {
  if (!shown_ || text_.empty()) return;
  // Overwrites with as many spaces as the text held, so "saving" is covered by six.
  std::cerr << '\r' << std::string(text_.size(), ' ') << '\r' << std::flush;
  text_.clear();
}

}  // namespace quillmark::host
