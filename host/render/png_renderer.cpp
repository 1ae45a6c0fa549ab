#include "host/render/png_renderer.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "canvas/shown_text.h"
#include "host/output/shown_name.h"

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
  explicit Painter(cairo_t* cairo) : cairo_(cairo) {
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
    // Cairo stops at a NUL, and text that is not UTF-8 puts its context in
    // an error state that silently drops everything drawn after it.
    const std::string text = canvas::drawableText(op.text);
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
void paintFrame(cairo_t* cairo, const canvas::RecordedFrame& frame) {
  cairo_set_source_rgb(cairo, kBackdrop[0], kBackdrop[1], kBackdrop[2]);
  cairo_rectangle(cairo, 0, 0, frame.canvas.width, frame.canvas.height);
  cairo_fill(cairo);
  Painter painter(cairo);
  for (const canvas::FrameEntry& entry : frame.entries) {
    if (const auto* op = std::get_if<canvas::CanvasOp>(&entry)) std::visit(painter, *op);
  }
}

void writePicture(cairo_t* cairo, cairo_surface_t* surface, const std::string& path) {
  if (const cairo_status_t drawing = cairo_status(cairo); drawing != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(shownName(path) +
                             ": cannot draw the picture: " + cairo_status_to_string(drawing));
  }
  cairo_surface_flush(surface);
  const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
  if (status != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(shownName(path) +
                             ": cannot write the picture: " + cairo_status_to_string(status));
  }
}

}  // namespace

void renderPng(const canvas::RecordedFrame& frame, const std::string& path) {
  const ReleaseFontCaches releaseFontCaches;
  Surface surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, frame.canvas.width, frame.canvas.height),
      cairo_surface_destroy);
  Context cairo(cairo_create(surface.get()), cairo_destroy);
  paintFrame(cairo.get(), frame);
  writePicture(cairo.get(), surface.get(), path);
}

void renderSheet(const std::vector<SheetTile>& tiles, const std::string& path) {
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
    paintFrame(cairo, tiles[i].drawn);
    cairo_restore(cairo);
  }
  writePicture(cairo, surface.get(), path);
}

bool writesPictures() { return true; }

}  // namespace quillmark::host
