#include "host/crash/thrown.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace quillmark::host {

std::string demangledName(const std::string& mangled) {
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> readable(
      abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), &std::free);
  return status == 0 && readable ? std::string(readable.get()) : mangled;
}

namespace {

// The type of the exception being handled, as the C++ runtime knows it.
std::string currentType() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  return type != nullptr ? demangledName(type->name()) : "unknown type";
}

}  // namespace

std::string describeCurrentException() {
  try {
    throw;
  } catch (const std::exception& error) {
    return currentType() + ": " + error.what();
  } catch (...) {
    return "an exception of type " + currentType();
  }
}

}  // namespace quillmark::host
