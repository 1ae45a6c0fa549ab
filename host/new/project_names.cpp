#include "host/new/project_names.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <span>

#include "host/new/project_template.h"

namespace quillmark::host {

namespace {

// Longer names make unwieldy targets and file names; no plugin needs one.
constexpr std::size_t kLongestName = 64;
// validate holds a plugin of this class to Quillmark's own panel.
constexpr std::string_view kQuillmark = "Quillmark";

bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }
bool isSmall(char c) { return c >= 'a' && c <= 'z'; }
bool isWordCharacter(char c) {
  return isCapital(c) || isSmall(c) || (c >= '0' && c <= '9') || c == '_';
}

std::string folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Adds to `names` every identifier of the C++ text `code`
// outside its comments and its string and character literals (raw strings
// too); one holding the template's name mark is the project's own.
void addIdentifiers(std::string_view code, std::set<std::string>& names) {
  std::size_t at = 0;
  const auto skipPast = [&](std::string_view end) {
    const std::size_t found = code.find(end, at);
    at = found == std::string_view::npos ? code.size() : found + end.size();
  };
  while (at < code.size()) {
    const char c = code[at];
    if (code.substr(at, 2) == "//") {
      skipPast("\n");
    } else if (code.substr(at, 2) == "/*") {
      skipPast("*/");
    } else if (c == '"' || c == '\'') {
      for (++at; at < code.size() && code[at] != c; ++at) {
        if (code[at] == '\\') ++at;
      }
      ++at;
    } else if (isWordCharacter(c)) {
      const std::size_t start = at;
      while (at < code.size() && isWordCharacter(code[at])) ++at;
      const std::string_view word = code.substr(start, at - start);
      if (word.back() == 'R' && at < code.size() && code[at] == '"') {
        // R"delimiter( ... )delimiter"
        const std::size_t open = code.find('(', at);
        if (open == std::string_view::npos) return;
        // Built piece by piece: GCC 12 at -O3 warns (-Wrestrict, wrongly) of
        // "literal" + std::string.
        std::string end(1, ')');
        end += code.substr(at + 1, open - at - 1);
        end += '"';
        at = open;
        skipPast(end);
      } else if (!isdigit(static_cast<unsigned char>(word.front())) &&
                 word.find(kNameMark) == std::string_view::npos) {
        names.insert(std::string(word));
      }
    } else {
      ++at;
    }
  }
}

bool isCode(std::string_view path) { return path.ends_with(".h") || path.ends_with(".cpp"); }

// Every name that the kit's headers and the template's code use: a project
// named so would clash in C++ (a class hiding a member, a name made
// ambiguous).
const std::set<std::string>& takenNames() {
  static const std::set<std::string> names = [] {
    std::set<std::string> all;
    for (const TemplateFile& file : kitHeaders()) addIdentifiers(file.bytes, all);
    for (const TemplateFile& file : projectTemplate()) {
      if (isCode(file.path)) addIdentifiers(file.bytes, all);
    }
    return all;
  }();
  return names;
}

// Windows opens a device for these, whatever follows the dot: the project's
// files could not be written there.
bool isWindowsDevice(const std::string& name) {
  const std::string lower = folded(name);
  if (lower == "con" || lower == "prn" || lower == "aux" || lower == "nul") return true;
  return lower.size() == 4 && (lower.starts_with("com") || lower.starts_with("lpt")) &&
         lower[3] >= '1' && lower[3] <= '9';
}

// Whether the module, NAME.dll, would be the kit's library copied beside
// the unit test (pluginsdk.dll) on a file system that ignores case.
bool isKitLibrary(const std::string& name) { return folded(name) == folded(QUILLMARK_KIT_LIBRARY); }

}  // namespace

const std::string_view kAllowedNames =
    "a name is ASCII letters, digits and '_', starting with a capital letter and a small one "
    "(as MyOverlay), with no \"__\", at most 64 characters, not Quillmark, and no name the "
    "kit's headers or the template use";

std::string nameProblem(const std::string& name) {
  if (name.empty()) return "is empty";
  if (!std::all_of(name.begin(), name.end(), isWordCharacter))
    return "holds a character other than an ASCII letter, a digit or '_'";
  if (name.size() > kLongestName)
    return "is longer than " + std::to_string(kLongestName) + " characters";
  // So no keyword, no macro of the compilers or the C library (capitals, or
  // a capital and '_': EOF, L_tmpnam), no name of the standard library or
  // C's (small letters: std, errno, linux) and no target CMake keeps (all,
  // test, install, ALL_BUILD) can be one.
  if (!isCapital(name[0]) || name.size() < 2 || !isSmall(name[1]))
    return "does not start with a capital letter and a small one";
  if (name.find("__") != std::string::npos) return "holds \"__\", kept for the compiler";
  if (name == kQuillmark)
    return "is Quillmark's own: validate holds a plugin of that class to Quillmark's panel";
  if (isWindowsDevice(name)) return "is the name of a device on Windows";
  if (isKitLibrary(name)) return "is, but for case, the name of the kit's library";
  if (takenNames().contains(name)) return "is a name the kit's headers or the template use";
  return "";
}

}  // namespace quillmark::host
