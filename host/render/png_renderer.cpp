#include "host/render/png_renderer.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <locale>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "text/utf8.h"

namespace quillmark::host {

namespace {

// Text at scale 1 is this many pixels high, about what the game's overlay
// font is at 1080 lines.
constexpr double kFontPixels = 15.0;
// The backdrop: a dusky arena grey-blue, plain so the panel reads clearly.
constexpr double kBackdrop[3] = {0.23, 0.30, 0.36};

// Plays the canvas calls onto a Cairo context: the colour and text position
// are state that later calls use, as on the game's canvas.
class Painter {
 public:
  Painter(cairo_t* cairo, PictureSkips& skips) : cairo_(cairo), skips_(&skips) {
    cairo_select_font_face(cairo_, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
  }

  void operator()(const canvas::SetColor& op) {
    red_ = op.red / 255.0;
    green_ = op.green / 255.0;
    blue_ = op.blue / 255.0;
    alpha_ = op.opacity / 255.0;
  }
  void operator()(const canvas::SetPosition& op) {
    x_ = op.x;
    y_ = op.y;
  }
  void operator()(const canvas::DrawRect& op) {
    cairo_set_source_rgba(cairo_, red_, green_, blue_, alpha_);
    cairo_rectangle(cairo_, op.x1, op.y1, op.x2 - op.x1, op.y2 - op.y1);
    cairo_fill(cairo_);
  }
  void operator()(const canvas::DrawString& op) {
    // A scale of 0 makes Cairo's matrix singular, and NaN or infinity
    // poisons it: either puts the whole context in an error state.
    if (!std::isfinite(op.scaleX) || !std::isfinite(op.scaleY) || op.scaleX == 0 ||
        op.scaleY == 0) {
      if (skips_->count++ == 0) {
        // Its text left out: the note is one line, whatever the text holds.
        std::ostringstream call;
        call.imbue(std::locale::classic());  // whatever global locale the module set
        call << "DrawString at scale " << op.scaleX << " by " << op.scaleY;
        skips_->first = call.str();
      }
      return;
    }
    // Cairo stops at a NUL, and text that is not UTF-8 puts its context in
    // an error state that silently drops everything drawn after it.
    const std::string text = text::drawableText(op.text);
    cairo_save(cairo_);
    cairo_translate(cairo_, x_, y_);
    cairo_scale(cairo_, op.scaleX, op.scaleY);
    cairo_set_font_size(cairo_, kFontPixels);
    cairo_font_extents_t font;
    cairo_font_extents(cairo_, &font);
    // The canvas position is the text's top left; Cairo's is its baseline.
    if (op.shadow) {
      cairo_set_source_rgba(cairo_, 0, 0, 0, alpha_ * 0.8);
      cairo_move_to(cairo_, 1.5, font.ascent + 1.5);
      cairo_show_text(cairo_, text.c_str());
    }
    cairo_set_source_rgba(cairo_, red_, green_, blue_, alpha_);
    cairo_move_to(cairo_, 0, font.ascent);
    cairo_show_text(cairo_, text.c_str());
    cairo_restore(cairo_);
  }

 private:
  cairo_t* cairo_;
  PictureSkips* skips_;
  double red_ = 1, green_ = 1, blue_ = 1, alpha_ = 1;
  double x_ = 0, y_ = 0;
};

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// A sheet's tiles are this part of their canvas's size, under a strip this
// many pixels high naming the frame, in rows of this many, this far apart.
constexpr double kTileScale = 0.5;
constexpr int kLabelPixels = 24;
constexpr int kTilesPerRow = 4;
constexpr int kTileGap = 4;
// Wide enough for the label, however small the canvas.
constexpr int kLeastTileWidth = 120;

// Cairo and fontconfig keep font caches for the process's life; they are
// let go after the surface and context, declared after this, are gone, so
// leak checkers see none.
struct ReleaseFontCaches {
  ~ReleaseFontCaches() {
    cairo_debug_reset_static_data();
    FcFini();
  }
};

// The frame's canvas, backdrop and calls, at the context's origin and scale.
// Counts in `skips` the calls it leaves out.
void paintFrame(cairo_t* cairo, const canvas::RecordedFrame& frame, PictureSkips& skips) {
  cairo_set_source_rgb(cairo, kBackdrop[0], kBackdrop[1], kBackdrop[2]);
  cairo_rectangle(cairo, 0, 0, frame.canvas.width, frame.canvas.height);
  cairo_fill(cairo);
  Painter painter(cairo, skips);
  for (const canvas::FrameEntry& entry : frame.entries) {
    if (const auto* op = std::get_if<canvas::CanvasOp>(&entry)) std::visit(painter, *op);
  }
}

// Into the stream, whose owner knows the file and the system's reason should
// a write fail; Cairo's own file writing knows neither.
void writePicture(cairo_t* cairo, cairo_surface_t* surface, std::ostream& out) {
  if (const cairo_status_t drawing = cairo_status(cairo); drawing != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(std::string("cannot draw the picture: ") +
                             cairo_status_to_string(drawing));
  }
  cairo_surface_flush(surface);
  const cairo_status_t status = cairo_surface_write_to_png_stream(
      surface,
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

}  // namespace

PictureSkips renderPng(const canvas::RecordedFrame& frame, std::ostream& out) {
  PictureSkips skips;
  const ReleaseFontCaches releaseFontCaches;
  Surface surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, frame.canvas.width, frame.canvas.height),
      cairo_surface_destroy);
  Context cairo(cairo_create(surface.get()), cairo_destroy);
  paintFrame(cairo.get(), frame, skips);
  writePicture(cairo.get(), surface.get(), out);
  return skips;
}

PictureSkips renderSheet(const std::vector<SheetTile>& tiles, std::ostream& out) {
  PictureSkips skips;
  // Every frame of a run has the same canvas.
  const canvas::CanvasSize canvas = tiles.empty() ? canvas::CanvasSize{} : tiles[0].drawn.canvas;
  const int tileWidth =
      std::max(kLeastTileWidth, static_cast<int>(std::ceil(canvas.width * kTileScale)));
  const int tileHeight = std::max(1, static_cast<int>(std::ceil(canvas.height * kTileScale)));
  const int count = std::max(1, static_cast<int>(tiles.size()));
  const int columns = std::min(count, kTilesPerRow);
  const int rows = (count + kTilesPerRow - 1) / kTilesPerRow;
  const int cellWidth = tileWidth + kTileGap;
  const int cellHeight = kLabelPixels + tileHeight + kTileGap;

  const ReleaseFontCaches releaseFontCaches;
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, columns * cellWidth - kTileGap,
                                             rows * cellHeight - kTileGap),
                  cairo_surface_destroy);
  Context owned(cairo_create(surface.get()), cairo_destroy);
  cairo_t* cairo = owned.get();
  cairo_set_source_rgb(cairo, 0.1, 0.1, 0.1);
  cairo_paint(cairo);
  cairo_select_font_face(cairo, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const double x = static_cast<double>(static_cast<int>(i) % kTilesPerRow * cellWidth);
    const double y = static_cast<double>(static_cast<int>(i) / kTilesPerRow * cellHeight);
    cairo_save(cairo);
    cairo_set_source_rgb(cairo, 0.9, 0.9, 0.9);
    cairo_set_font_size(cairo, kLabelPixels * 0.7);
    cairo_move_to(cairo, x + 4, y + kLabelPixels * 0.75);
    cairo_show_text(cairo, ("frame " + std::to_string(tiles[i].frame)).c_str());
    cairo_rectangle(cairo, x, y + kLabelPixels, tileWidth, tileHeight);
    cairo_clip(cairo);
    cairo_translate(cairo, x, y + kLabelPixels);
    cairo_scale(cairo, kTileScale, kTileScale);
    paintFrame(cairo, tiles[i].drawn, skips);
    cairo_restore(cairo);
  }
  writePicture(cairo, surface.get(), out);
  return skips;
}

bool writesPictures() { return true; }

}  // namespace quillmark::host
