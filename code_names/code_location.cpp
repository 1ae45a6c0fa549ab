/*
 * Renders a CodePlace as text and tells relative source names from absolute ones; codeLocation
 * runs the platform's codePlace through placeText.
 */
#include "code_names/code_location.h"

#include <cstdio>

#include "text/command_line_word.h"

namespace quillmark::code_names {

namespace {

std::string hex(std::uint64_t value) {
  char text[32];
  // Lowercase hex with a 0x prefix; 32 bytes hold any 64-bit value.
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

bool CodePlace::inProjectFile() const {
  // A leading slash or backslash, or a colon second as in "C:\", marks an absolute name.
  const bool absolute =
      file.starts_with('/') || file.starts_with('\\') || (file.size() > 1 && file[1] == ':');
  return !file.empty() && !absolute;
}

std::string placeText(const CodePlace& place) {
  if (!place.function.empty() && !place.file.empty())
    return place.function + " (" + place.file + ":" + std::to_string(place.line) + ")";
  if (!place.function.empty()) return place.function + " in " + place.module;
  std::string text = place.module + "+" + hex(place.offset);
  if (place.addr2lineAddress != 0)
    text += " (addr2line -e " + text::commandLineWord(place.module) + " " +
            hex(place.addr2lineAddress) + ")";
  return text;
}

std::string codeLocation(const void* address) {
  const std::optional<CodePlace> place = codePlace(address);
  // No place gives an empty string.
  return place ? placeText(*place) : "";
}

}  // namespace quillmark::code_names
