#include "host/render/text_layout.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdio>
#include <memory>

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

}  // namespace

TextLayout::TextLayout() : fonts_(pango_cairo_font_map_new()) {
  context_ = pango_font_map_create_context(fonts_);
  setFontOptions(context_);
  layout_ = pango_layout_new(context_);
  PangoFontDescription* font = pango_font_description_from_string(kPictureFonts);
  pango_font_description_set_absolute_size(font, kFontPixels * PANGO_SCALE);
  pango_layout_set_font_description(layout_, font);
  pango_font_description_free(font);
}

TextLayout::~TextLayout() {
  g_object_unref(layout_);
  g_object_unref(context_);
  // Fontconfig's and Cairo's own caches stay for the process's life, still
  // reachable, which leak checkers do not count: letting them go while
  // another layout, or a font Pango keeps, still uses them fails
  // fontconfig's and Cairo's assertions.
  g_object_unref(fonts_);
}

TextExtent TextLayout::layOut(std::string_view bytes) {
  // Pango takes valid UTF-8 only, and a control character would break the
  // line or vanish.
  text_ = text::drawableText(bytes);
  pango_layout_set_text(layout_, text_.data(), static_cast<int>(text_.size()));
  PangoRectangle logical;
  pango_layout_get_extents(layout_, nullptr, &logical);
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
