// What the picture is drawn on: the few things png_renderer.cpp asks of a
// drawing library, with one implementation per build beside the text
// layout's (host/render/text_layout.h): Cairo's image surface on Linux
// (picture_cairo.cpp), a GDI+ bitmap on Windows (picture_gdiplus.cpp). What
// to draw where, and what to note of it, is png_renderer.cpp's alone.
// Coordinates are in the current view's units, pixels' edges on whole
// numbers (a pixel's middle at .5).
#pragma once

#include <memory>
#include <ostream>

#include "host/render/text_layout.h"

namespace quillmark::host {

struct Colour {
  double red = 1, green = 1, blue = 1;  // 0 to 1
  double alpha = 1;                     // 0 (transparent) to 1
};

// Where a tile of a contact sheet is on the surface and what it shows.
struct TileView {
  double left = 0, top = 0;         // pixels: the tile's top left on the surface
  double width = 0, height = 0;     // pixels: nothing is drawn outside them
  double scale = 1;                 // pixels a view unit
  double originX = 0, originY = 0;  // view units at the tile's top left
};

class PictureSurface {
 public:
  // Opaque, `width` by `height` pixels, black until painted.
  PictureSurface(int width, int height);
  ~PictureSurface();
  PictureSurface(const PictureSurface&) = delete;
  PictureSurface& operator=(const PictureSurface&) = delete;

  // Drawing from here on goes into `tile` (until leaveTile) rather than the
  // whole surface, one unit a pixel.
  void enterTile(const TileView& tile);
  void leaveTile();

  void paint(Colour colour);  // the whole surface, whatever the view
  void fillRect(double x, double y, double width, double height, Colour colour);
  void strokeLine(double x1, double y1, double x2, double y2, double width, Colour colour);
  // An outline `width` wide centred on the rectangle's edges.
  void strokeRect(double x, double y, double width, double height, double lineWidth, Colour colour);
  void fillTriangle(double x1, double y1, double x2, double y2, double x3, double y3,
                    Colour colour);
  // The text `layout` laid out last, its top left at (x, y), scaled, moved
  // right and down by `offset` units at that scale (a shadow's).
  void drawText(const TextLayout& layout, double x, double y, double scaleX, double scaleY,
                double offset, Colour colour);

  // As PNG bytes into `out`, whose owner knows the file and the system's
  // reason should a write fail. Throws std::runtime_error, with the
  // library's reason, when the picture could not be drawn or encoded.
  void writePng(std::ostream& out);

 private:
  struct Native;
  std::unique_ptr<Native> native_;
};

}  // namespace quillmark::host
