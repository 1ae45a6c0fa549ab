// The picture on Linux: Cairo's image surface, text laid out by Pango.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "host/platform/process.h"
#include "host/render/picture_surface.h"
#include "host/render/text_layout.h"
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

struct TextLayout::Native {
  PangoLayout* layout;  // over the process's one font map
  ~Native() { g_object_unref(layout); }
};

TextLayout::TextLayout() {
  // The first map starts fontconfig on a thread of Pango's.
  const std::size_t threadsBefore = platform::threadCount();
  native_.reset(new Native{newLayout(pictureFonts())});
  awaitFontThreads(threadsBefore);
}

TextLayout::~TextLayout() = default;

TextExtent TextLayout::layOut(std::string_view bytes) {
  // Pango takes valid UTF-8 only, and a control character would break the
  // line or vanish.
  text_ = text::drawableText(bytes);
  const std::size_t threadsBefore = platform::threadCount();
  pango_layout_set_text(native_->layout, text_.data(), static_cast<int>(text_.size()));
  PangoRectangle logical;
  pango_layout_get_extents(native_->layout, nullptr, &logical);
  awaitFontThreads(threadsBefore);
  return {static_cast<double>(logical.width) / PANGO_SCALE,
          static_cast<double>(logical.height) / PANGO_SCALE};
}

std::vector<char32_t> TextLayout::missing() const {
  std::vector<char32_t> characters;
  if (pango_layout_get_unknown_glyphs_count(native_->layout) == 0) return characters;
  PangoLayoutIter* run = pango_layout_get_iter(native_->layout);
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

struct PictureSurface::Native {
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface;
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cairo;

  void source(Colour colour) {
    cairo_set_source_rgba(cairo.get(), colour.red, colour.green, colour.blue, colour.alpha);
  }
};

PictureSurface::PictureSurface(int width, int height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  native_.reset(
      new Native{{surface, cairo_surface_destroy}, {cairo_create(surface), cairo_destroy}});
}

PictureSurface::~PictureSurface() = default;

void PictureSurface::enterTile(const TileView& tile) {
  cairo_t* cairo = native_->cairo.get();
  cairo_save(cairo);
  cairo_rectangle(cairo, tile.left, tile.top, tile.width, tile.height);
  cairo_clip(cairo);
  cairo_translate(cairo, tile.left, tile.top);
  cairo_scale(cairo, tile.scale, tile.scale);
  cairo_translate(cairo, -tile.originX, -tile.originY);
}

void PictureSurface::leaveTile() { cairo_restore(native_->cairo.get()); }

void PictureSurface::paint(Colour colour) {
  native_->source(colour);
  cairo_paint(native_->cairo.get());
}

void PictureSurface::fillRect(double x, double y, double width, double height, Colour colour) {
  native_->source(colour);
  cairo_rectangle(native_->cairo.get(), x, y, width, height);
  cairo_fill(native_->cairo.get());
}

void PictureSurface::strokeLine(double x1, double y1, double x2, double y2, double width,
                                Colour colour) {
  cairo_t* cairo = native_->cairo.get();
  native_->source(colour);
  cairo_set_line_width(cairo, width);
  cairo_move_to(cairo, x1, y1);
  cairo_line_to(cairo, x2, y2);
  cairo_stroke(cairo);
}

void PictureSurface::strokeRect(double x, double y, double width, double height, double lineWidth,
                                Colour colour) {
  cairo_t* cairo = native_->cairo.get();
  native_->source(colour);
  cairo_set_line_width(cairo, lineWidth);
  cairo_rectangle(cairo, x, y, width, height);
  cairo_stroke(cairo);
}

void PictureSurface::fillTriangle(double x1, double y1, double x2, double y2, double x3, double y3,
                                  Colour colour) {
  cairo_t* cairo = native_->cairo.get();
  native_->source(colour);
  cairo_move_to(cairo, x1, y1);
  cairo_line_to(cairo, x2, y2);
  cairo_line_to(cairo, x3, y3);
  cairo_close_path(cairo);
  cairo_fill(cairo);
}

void PictureSurface::drawText(const TextLayout& layout, double x, double y, double scaleX,
                              double scaleY, double offset, Colour colour) {
  cairo_t* cairo = native_->cairo.get();
  cairo_save(cairo);
  cairo_translate(cairo, x, y);
  cairo_scale(cairo, scaleX, scaleY);
  native_->source(colour);
  cairo_move_to(cairo, offset, offset);
  pango_cairo_show_layout(cairo, layout.native_->layout);
  cairo_restore(cairo);
}

// Into the stream, whose owner knows the file and the system's reason should
// a write fail; Cairo's own file writing knows neither.
void PictureSurface::writePng(std::ostream& out) {
  if (const cairo_status_t drawing = cairo_status(native_->cairo.get());
      drawing != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(std::string("cannot draw the picture: ") +
                             cairo_status_to_string(drawing));
  }
  cairo_surface_flush(native_->surface.get());
  const cairo_status_t status = cairo_surface_write_to_png_stream(
      native_->surface.get(),
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::ostream*>(closure)->write(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &out);
  if (status != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(std::string("cannot encode the picture: ") +
                             cairo_status_to_string(status));
  }
}

}  // namespace quillmark::host
