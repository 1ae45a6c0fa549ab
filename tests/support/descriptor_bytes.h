// A module's descriptor read as the loader reads it: 64 little-endian bytes
// with pointers at fixed offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace quillmark::test {

inline std::uint64_t wordAt(const unsigned char* bytes, std::size_t offset) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes + offset, sizeof word);
  return word;
}

inline const char* textAt(const unsigned char* bytes, std::size_t offset) {
  return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(wordAt(bytes, offset)));
}

inline std::vector<int> bytesAt(const unsigned char* bytes, std::size_t offset, std::size_t count) {
  return std::vector<int>(bytes + offset, bytes + offset + count);
}

}  // namespace quillmark::test
