/*
 * Demangles through the C++ ABI's __cxa_demangle, whose malloc'd result the unique_ptr frees.
 */
#include "code_names/demangled_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace quillmark::code_names {

std::string demangledName(const std::string& mangled) {
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> readable(
      abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), &std::free);
  // A nonzero status returns the input unchanged.
  return status == 0 && readable ? std::string(readable.get()) : mangled;
}

}  // namespace quillmark::code_names
