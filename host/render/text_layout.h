// How the picture lays out a plugin's text: Pango over Cairo, shaped by
// HarfBuzz, each character drawn by the first of the picture's fonts that has
// it (fontconfig falls back past them to whatever else the machine has). The
// one place both the picture and the measurement a plugin asks for
// (CanvasWrapper::MeasureString) take text's size from, so that a box sized
// by measurement holds its text in the picture. Linux builds only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

using cairo_t = struct _cairo;
using PangoLayout = struct _PangoLayout;

namespace quillmark::host {

// The picture's fonts, in the order a character is looked for in them:
// DejaVu Sans for Latin, Greek, Cyrillic, Hebrew and Arabic, WenQuanYi Micro
// Hei for Chinese, Japanese and Hangul, Lohit Devanagari, Loma for Thai. The
// Debian packages that hold them are in scripts/packages/linux.txt.
inline constexpr char kPictureFonts[] = "DejaVu Sans, WenQuanYi Micro Hei, Lohit Devanagari, Loma";
// Text at scale 1 is this many pixels to the em, about what the game's
// overlay font is at 1080 lines.
inline constexpr double kFontPixels = 15.0;

struct TextExtent {
  double width = 0;   // canvas units, at scale 1
  double height = 0;  // the line's height: its fonts' ascent plus descent
};

class TextLayout {
 public:
  TextLayout();
  ~TextLayout();
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  // Lays out the plugin's bytes as the picture shows them
  // (text::drawableText: one line, nothing invisible) at scale 1, right to
  // left where the script is, and says how big they come out.
  TextExtent layOut(std::string_view bytes);
  // Draws the text laid out last with its top left at the context's
  // current origin, in its current source and scale.
  void show(cairo_t* cairo) const;
  // The characters of the text laid out last that no font draws, in order,
  // each once.
  std::vector<char32_t> missing() const;
  // The text laid out last, as it is drawn.
  const std::string& text() const { return text_; }

 private:
  PangoLayout* layout_ = nullptr;  // over the process's one font map
  std::string text_;
};

// "U+E000", as a note names a character.
std::string characterName(char32_t character);

}  // namespace quillmark::host
