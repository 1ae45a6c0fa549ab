/*
 * Opens a file for reading as an InputFile, refusing anything but a regular file, and reports each
 * failure as an InputFileError with a Kind and the system's reason text. The constructor checks
 * the path's status, then opens it, then asks the open descriptor for its size. standardInput
 * wraps descriptor 0 without owning it, so the destructor leaves it open. read passes on what one
 * platform read returns, while readAt seeks and loops until the whole count has arrived.
 */
#include "host/input/input_file.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

#include "host/platform/descriptors.h"

namespace quillmark::host {

namespace {

std::string systemReason(int code) { return std::generic_category().message(code); }

}  // namespace

InputFile::InputFile(const std::string& path) {
  // The status first, so that a FIFO or device is refused without opening it.
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error) {
    if (error == std::errc::no_such_file_or_directory) {
      // A missing file is reported with ENOENT's own text, whatever code the status call carried.
      throw InputFileError(InputFileError::Kind::NotFound, systemReason(ENOENT));
    }
    throw InputFileError(InputFileError::Kind::System, systemReason(error.value()));
  }
  switch (status.type()) {
    case std::filesystem::file_type::regular:
      break;
    case std::filesystem::file_type::directory:
      throw InputFileError(InputFileError::Kind::NotAFile, "is a directory");
    case std::filesystem::file_type::fifo:
      throw InputFileError(InputFileError::Kind::NotAFile, "is a FIFO");
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character:
      throw InputFileError(InputFileError::Kind::NotAFile, "is a device");
    case std::filesystem::file_type::socket:
      throw InputFileError(InputFileError::Kind::NotAFile, "is a socket");
    default:
      throw InputFileError(InputFileError::Kind::NotAFile, "is not a regular file");
  }
  descriptor_ = platform::openForReading(path);
  if (descriptor_ < 0) {
    // errno is read at once, before any other call can change it.
    const int code = errno;
    throw InputFileError(
        code == ENOENT ? InputFileError::Kind::NotFound : InputFileError::Kind::System,
        systemReason(code));
  }
  const std::optional<std::uint64_t> size = platform::regularFileSize(descriptor_);
  // A descriptor that yields no size is closed before the throw, so it is not left open.
  if (!size) {
    platform::closeDescriptor(descriptor_);
    throw InputFileError(InputFileError::Kind::NotAFile, "is not a regular file");
  }
  size_ = *size;
}

InputFile InputFile::standardInput() {
  // Bytes as they are: a scene's text is read the same on every platform.
  platform::setBinaryMode(0);
  // Size 0 and not owned: standard input's length is not known here, and descriptor 0 is never
  // closed by this object.
  return InputFile(0, 0, false);
}

InputFile::~InputFile() {
  if (owned_ && descriptor_ >= 0) platform::closeDescriptor(descriptor_);
}

InputFile::InputFile(InputFile&& other) noexcept
    : descriptor_(other.descriptor_), size_(other.size_), owned_(other.owned_) {
  // The moved-from object holds -1, so its destructor closes nothing.
  other.descriptor_ = -1;
}

std::size_t InputFile::read(char* into, std::size_t capacity) {
  const long long got = platform::readDescriptor(descriptor_, into, capacity);
  if (got < 0) throw InputFileError(InputFileError::Kind::System, systemReason(errno));
  return static_cast<std::size_t>(got);
}

bool InputFile::readAt(std::uint64_t offset, void* into, std::size_t count) {
  if (!platform::seekDescriptor(descriptor_, offset)) return false;
  auto* bytes = static_cast<char*>(into);
  while (count > 0) {
    const std::size_t got = read(bytes, count);
    // Zero bytes before the count is filled means the file ended first; this returns false, while
    // a read error still throws.
    if (got == 0) return false;
    bytes += got;
    count -= got;
  }
  return true;
}

}  // namespace quillmark::host
