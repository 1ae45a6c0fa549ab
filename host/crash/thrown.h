// What a module threw, for a message, whatever its type.
#pragma once

#include <exception>
#include <new>
#include <stdexcept>
#include <string>

namespace quillmark::host {

// A module's code threw (or its plugin did something the host cannot go on
// with) while the host called it; the message names the module, where, and
// what was thrown. The host has taken the module's plugin down.
class ModuleFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The host itself ran out of memory recording what the module drew: its own
// failure, not the module's, whatever the module made of it.
// Made without allocating.
class HostOutOfMemory : public std::bad_alloc {
 public:
  const char* what() const noexcept override {
    return "the host ran out of memory recording a frame";
  }
};

// The exception being handled, as "std::runtime_error: what it said" for a
// standard exception and "an exception of type int" for anything else. Call
// it only inside a catch block.
std::string describeCurrentException();

}  // namespace quillmark::host
