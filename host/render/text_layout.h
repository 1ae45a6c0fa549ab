// How the picture lays out a plugin's text, the one place both the picture
// and the measurement a plugin asks for (CanvasWrapper::MeasureString) take
// text's size from, so that a box sized by measurement holds its text in the
// picture. One implementation per build, with the picture's surface
// (host/render/picture_surface.h): picture_cairo.cpp on Linux (Pango over
// Cairo, shaped by HarfBuzz, each character drawn by the first of the
// picture's fonts that has it; fontconfig falls back past them to whatever
// else the machine has), picture_gdiplus.cpp on Windows (GDI+).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::host {

// The Linux build's fonts, in the order a character is looked for in them:
// DejaVu Sans for Latin, Greek, Cyrillic, Hebrew and Arabic, WenQuanYi Micro
// Hei for Chinese, Japanese and Hangul, Lohit Devanagari, Loma for Thai. The
// Debian packages that hold them are in scripts/packages/linux.txt.
inline constexpr char kPictureFonts[] = "DejaVu Sans, WenQuanYi Micro Hei, Lohit Devanagari, Loma";
// The Windows build's font, the first of these the system has: Arial, which
// every Windows has; Liberation Sans, its metric twin, which Wine finds on a
// Linux machine that has no Arial (so text measured under Wine is as wide as
// on Windows); DejaVu Sans. What a character the font lacks is drawn in is
// GDI+'s choice: see docs/windows.md.
inline constexpr const wchar_t* kWindowsPictureFonts[] = {L"Arial", L"Liberation Sans",
                                                          L"DejaVu Sans"};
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
  // The characters of the text laid out last that no font draws, in order,
  // each once.
  std::vector<char32_t> missing() const;
  // The text laid out last, as it is drawn.
  const std::string& text() const { return text_; }

 private:
  friend class PictureSurface;  // draws the text laid out last
  struct Native;                // the platform's layout, fonts and text
  std::unique_ptr<Native> native_;
  std::string text_;
};

// "U+E000", as a note names a character.
std::string characterName(char32_t character);

}  // namespace quillmark::host
