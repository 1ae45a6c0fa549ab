// On a terminal, one line on standard error saying what the program is busy
// with, rubbed out before anything else is printed. Plain carriage returns
// and spaces, which every console understands; nothing at all when standard
// error is not a terminal, so logs and pipes never see it.
#pragma once

#include <string>

namespace quillmark::host {

class ProgressLine {
 public:
  ProgressLine();
  ~ProgressLine() { clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void show(const std::string& text);
  void clear();

 private:
  bool shown_;
  std::string text_;
};

}  // namespace quillmark::host
