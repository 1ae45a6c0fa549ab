// How the plugin's text bytes are shown by every backend. The bytes are the
// plugin's own and need not be UTF-8; a trace line must stay JSON and a
// picture must draw every row, so both show them by these rules.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillmark::text {

// The first character of `bytes` (which is not empty): how many bytes it
// takes, and whether it is well-formed UTF-8. An ill-formed start is its
// maximal ill-formed subsequence: a byte that cannot start a character, or
// the longest start of one that is cut short.
struct Utf8Character {
  std::size_t length;
  bool wellFormed;
};
Utf8Character firstCharacter(std::string_view bytes);

// `bytes` as valid UTF-8: each maximal ill-formed subsequence (a byte that
// cannot start a character, or the longest start of one that is cut short)
// becomes U+FFFD; everything else is kept as it is.
std::string validUtf8(std::string_view bytes);

// `bytes` as text to draw: validUtf8, then each control character (C0 and
// DEL, NUL included) as its Control Picture from U+2400 on, so that nothing
// is invisible or ends the text early.
std::string drawableText(std::string_view bytes);

}  // namespace quillmark::text
