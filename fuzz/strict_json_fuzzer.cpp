// libFuzzer harness of the strict JSON reader alone: any bytes are either a
// document within the limits or one JsonError line naming the input,
// never a crash and never another exception.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "fuzz/error_line.h"
#include "scene/strict_json.h"

namespace {

using quillmark::scene::JsonError;
using quillmark::scene::readStrictJson;

constexpr std::string_view kName = "fuzz.json";
// Small, so that inputs reach the limits often.
constexpr quillmark::scene::JsonLimits kLimits{8, 64};

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "strict JSON fuzzer: %s: %s\n", what, detail.c_str());
  std::abort();
}

// How many values `value` holds, itself included.
std::size_t valuesIn(const nlohmann::json& value) {
  std::size_t count = 1;
  if (value.is_structured()) {
    for (const auto& each : value) count += valuesIn(each);
  }
  return count;
}

// How deep arrays and objects nest in `value`: 0 for anything else.
std::size_t depthOf(const nlohmann::json& value) {
  if (!value.is_structured()) return 0;
  std::size_t deepest = 0;
  for (const auto& each : value) {
    const std::size_t depth = depthOf(each);
    if (depth > deepest) deepest = depth;
  }
  return deepest + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const auto document = readStrictJson(text, kName, kLimits);
    if (depthOf(document.root) > kLimits.depth) fail("nested deeper than the limit", "");
    if (valuesIn(document.root) > kLimits.values) fail("more values than the limit", "");
  } catch (const JsonError& error) {
    if (const char* problem = quillmark::fuzz::errorLineProblem(error.what(), kName)) {
      fail(problem, error.what());
    }
  }
  return 0;
}
