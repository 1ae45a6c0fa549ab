#include "host/render/text_layout.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "host/platform/process.h"
#include "text/utf8.h"

namespace quillmark::host {

namespace {

// The same options wherever text is laid out: metrics unhinted and glyph
// positions unrounded, so that text's size is its size at scale 1 times the
// scale, whatever the scale, and a measurement is what the picture draws.
void setFontOptions(PangoContext* context) {
  std::unique_ptr<cairo_font_options_t, decltype(&cairo_font_options_destroy)> options(
      cairo_font_options_create(), cairo_font_options_destroy);
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context, options.get());
  pango_context_set_round_glyph_positions(context, FALSE);
}

// The picture's fonts at the picture's size, as Pango is to look for them.
PangoLayout* newLayout(PangoFontMap* fonts) {
  PangoContext* context = pango_font_map_create_context(fonts);
  setFontOptions(context);
  PangoLayout* layout = pango_layout_new(context);
  g_object_unref(context);  // the layout holds it
  PangoFontDescription* font = pango_font_description_from_string(kPictureFonts);
  pango_font_description_set_absolute_size(font, kFontPixels * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  return layout;
}

// Pango looks fonts up on threads of its own, which end a moment later: as
// a map first lays text out, and as a text first needs a font the map has
// not used (a script not seen before, a character no font has). A host that
// counts the threads a plugin leaves (validate, run) would take them for the
// plugin's when its MeasureString started them, so whatever lays text out
// waits them out: until the process has no more threads than `before`, for
// two seconds at most (should a thread of the plugin's have started
// meanwhile). Most texts start none, and cost two looks at the count.
void awaitFontThreads(std::size_t before) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (platform::threadCount() > before && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The process's one font map, kept for its life (reachable, as fontconfig's
// and Cairo's own caches are, which leak checkers do not count): a map once
// laid out with starts no threads for the fonts it has used.
PangoFontMap* pictureFonts() {
  static PangoFontMap* const fonts = pango_cairo_font_map_new();
  return fonts;
}

}  // namespace

TextLayout::TextLayout() {
  // The first map starts fontconfig on a thread of Pango's.
  const std::size_t threadsBefore = platform::threadCount();
  layout_ = newLayout(pictureFonts());
  awaitFontThreads(threadsBefore);
}

TextLayout::~TextLayout() { g_object_unref(layout_); }

TextExtent TextLayout::layOut(std::string_view bytes) {
  // Pango takes valid UTF-8 only, and a control character would break the
  // line or vanish.
  text_ = text::drawableText(bytes);
  const std::size_t threadsBefore = platform::threadCount();
  pango_layout_set_text(layout_, text_.data(), static_cast<int>(text_.size()));
  PangoRectangle logical;
  pango_layout_get_extents(layout_, nullptr, &logical);
  awaitFontThreads(threadsBefore);
  return {static_cast<double>(logical.width) / PANGO_SCALE,
          static_cast<double>(logical.height) / PANGO_SCALE};
}

void TextLayout::show(cairo_t* cairo) const { pango_cairo_show_layout(cairo, layout_); }

std::vector<char32_t> TextLayout::missing() const {
  std::vector<char32_t> characters;
  if (pango_layout_get_unknown_glyphs_count(layout_) == 0) return characters;
  PangoLayoutIter* run = pango_layout_get_iter(layout_);
  do {
    const PangoLayoutRun* glyphs = pango_layout_iter_get_run_readonly(run);
    if (glyphs == nullptr) continue;  // the end of a line
    for (int i = 0; i < glyphs->glyphs->num_glyphs; ++i) {
      // A glyph no font has is the character itself, flagged.
      const PangoGlyph glyph = glyphs->glyphs->glyphs[i].glyph;
      if ((glyph & PANGO_GLYPH_UNKNOWN_FLAG) == 0) continue;
      const char32_t character = glyph & ~PANGO_GLYPH_UNKNOWN_FLAG;
      if (std::find(characters.begin(), characters.end(), character) == characters.end())
        characters.push_back(character);
    }
  } while (pango_layout_iter_next_run(run));
  pango_layout_iter_free(run);
  return characters;
}

std::string characterName(char32_t character) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(character));
  return name;
}

}  // namespace quillmark::host
