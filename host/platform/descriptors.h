// Descriptors: opening a file to read or a new one to write, reading,
// writing, seeking, duplicating and closing, and the standard streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quillmark::host::platform {

// Opens an existing file for reading; -1 with errno set otherwise. On POSIX
// without waiting, so that a name that turned into a FIFO since it was
// looked at cannot hold the open up; the status of what was opened decides.
int openForReading(const std::string& path);
// Creates a file of that name that did not exist, for writing; -1 with errno
// set otherwise.
int createNewFile(const std::string& path);
// The size of the regular file open as `descriptor`; nothing when it is not
// one.
std::optional<std::uint64_t> regularFileSize(int descriptor);
// Reads up to `capacity` bytes (retrying an interrupted read); -1 with errno
// set on failure, 0 at the end.
long long readDescriptor(int descriptor, char* into, std::size_t capacity);
// Writes up to `size` bytes once; what was written, or -1 with errno set.
long writeDescriptor(int descriptor, const char* data, std::size_t size);
// Moves to `offset` from the start.
bool seekDescriptor(int descriptor, std::uint64_t offset);
// A second descriptor for what `descriptor` is open to, which no program the
// host starts inherits; -1 on failure.
int duplicateDescriptor(int descriptor);
void closeDescriptor(int descriptor);
// Whether `descriptor` is a terminal.
bool isTerminal(int descriptor);
// Bytes pass `descriptor` as they are: no "\r" is put before each "\n" nor
// taken away, so that traces, reports and scenes are the same bytes on every
// platform.
void setBinaryMode(int descriptor);
// Makes standard output write where standard error does, for this process
// and every child it starts; false when it cannot.
bool sendStandardOutputToStandardError();
// Writes `text` to standard error at once; what a signal handler may do.
void writeStandardError(const char* text) noexcept;

}  // namespace quillmark::host::platform
