// An output file that replaces its target only whole. It is written to a
// temporary file beside the target and renamed over it by commit(); until
// then, and if the command fails, the target stays as it was, and the
// temporary file is removed. A target that exists and is not a regular file
// (/dev/null, a FIFO, a terminal) is written directly: there is nothing to
// replace, and renaming over it would remove it.
#pragma once

#include <string>

#include "host/output/output_error.h"

namespace quillmark::host {

class ReplacedFile {
 public:
  // Makes the temporary file. Throws OutputError naming the target and the
  // system's reason when it cannot.
  explicit ReplacedFile(std::string target);
  ~ReplacedFile();
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;

  const std::string& target() const noexcept { return target_; }
  // Where to write: the temporary file, or the target itself.
  const std::string& path() const noexcept { return path_; }

  // Puts what was written in the target's place. Throws OutputError.
  void commit();

 private:
  std::string target_;
  std::string path_;
  bool pending_ = false;  // a temporary file waits to be renamed or removed
  int slot_ = -1;         // where a crash handler finds it
};

// Throws OutputError when `target` cannot become an output file at all: a
// directory, or in a folder that does not exist. Opens nothing.
void checkOutputPath(const std::string& target);

// Removes the temporary files of every ReplacedFile not yet committed. Safe
// to call from a signal handler, for when the process ends by a crash or an
// interrupt.
void removePendingFiles() noexcept;

}  // namespace quillmark::host
