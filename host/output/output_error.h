// Output that could not be written: the command failed, whatever it did.
#pragma once

#include <stdexcept>

namespace quillmark::host {

class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quillmark::host
