// Files named by the user (plugin modules, scene files), opened so that a
// name which is not a plain file never blocks the program or reaches a
// reader unchecked; their readers name them in errors by shownName.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "host/output/shown_name.h"  // how their readers name them

namespace quillmark::host {

// Why a file could not be opened as a plain file.
class InputFileError : public std::runtime_error {
 public:
  enum class Kind {
    NotFound,  // nothing by that name
    NotAFile,  // a directory, FIFO, device or socket; what() says which
    System,    // the system refused; what() is its reason
  };
  InputFileError(Kind kind, const std::string& reason) : std::runtime_error(reason), kind_(kind) {}
  Kind kind() const noexcept { return kind_; }

 private:
  Kind kind_;
};

// An open regular file, or standard input. Closed on destruction.
class InputFile {
 public:
  // Opens `path` for reading when it is a regular file. Anything else is
  // refused from its status alone, before it is opened, so a FIFO or device
  // is never read; throws InputFileError.
  explicit InputFile(const std::string& path);
  // The program's standard input, whatever it is (a pipe, a file, a terminal).
  static InputFile standardInput();
  ~InputFile();
  InputFile(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  InputFile& operator=(InputFile&&) = delete;

  // The size the file had when it was opened (0 for standard input).
  std::uint64_t size() const noexcept { return size_; }
  // Reads the next bytes, up to `capacity`; 0 at the end. Throws
  // InputFileError (Kind::System) when the system cannot read.
  std::size_t read(char* into, std::size_t capacity);
  // Reads exactly `count` bytes at `offset`; false when the file ends first.
  bool readAt(std::uint64_t offset, void* into, std::size_t count);

 private:
  InputFile(int descriptor, std::uint64_t size, bool owned) noexcept
      : descriptor_(descriptor), size_(size), owned_(owned) {}
  int descriptor_ = -1;
  std::uint64_t size_ = 0;
  bool owned_ = true;
};

}  // namespace quillmark::host
