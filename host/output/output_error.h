// Output that could not be written: the command failed, whatever it did.
#pragma once

#include <stdexcept>

namespace quillmark::host {

class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An output named on the command line that cannot be one (a folder that is
// missing or unwritable, an input's own file, another output's file): bad
// input, found before anything runs.
class OutputRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quillmark::host
