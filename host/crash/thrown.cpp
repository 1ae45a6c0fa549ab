#include "host/crash/thrown.h"

#include <cxxabi.h>

#include <typeinfo>

#include "code_names/demangled_name.h"

namespace quillmark::host {

namespace {

// The type of the exception being handled, as the C++ runtime knows it.
std::string currentType() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  return type != nullptr ? code_names::demangledName(type->name()) : "unknown type";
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
