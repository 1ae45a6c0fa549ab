#include "host/render/png_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <locale>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "host/render/picture_surface.h"
#include "host/render/text_layout.h"

namespace quillmark::host {

namespace {

// The backdrop: a dusky arena grey-blue, plain so the panel reads clearly.
constexpr Colour kBackdrop{0.23, 0.30, 0.36};
// A sheet's, between its tiles, and its labels'.
constexpr Colour kSheetBackground{0.1, 0.1, 0.1};
constexpr Colour kLabelColour{0.9, 0.9, 0.9};
// How far a text's shadow falls right and down, canvas units at scale 1.
constexpr double kShadowOffset = 1.5;

// An area of the canvas, canvas units; empty when it has no area.
struct Area {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool empty() const { return !(x2 > x1 && y2 > y1); }
  Area joined(const Area& other) const {
    if (empty()) return other;
    if (other.empty()) return *this;
    return {std::min(x1, other.x1), std::min(y1, other.y1), std::max(x2, other.x2),
            std::max(y2, other.y2)};
  }
  Area within(const Area& other) const {
    return {std::max(x1, other.x1), std::max(y1, other.y1), std::min(x2, other.x2),
            std::min(y2, other.y2)};
  }
};

// The area between two corners given in any order.
Area between(double xa, double ya, double xb, double yb) {
  return {std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)};
}

// Text the picture can draw: at a scale that is neither 0 (which makes the
// drawing's matrix singular) nor NaN or infinite (which poisons it): either
// puts a whole Cairo context in an error state, and GDI+ refuses both.
bool drawableScales(float scaleX, float scaleY) {
  return std::isfinite(scaleX) && std::isfinite(scaleY) && scaleX != 0 && scaleY != 0;
}
bool drawable(const canvas::DrawString& op) { return drawableScales(op.scaleX, op.scaleY); }
// A line of no width, or one NaN or infinite, which would put it in the same
// state.
bool drawable(const canvas::DrawLine& op) { return std::isfinite(op.width) && op.width > 0; }

// Walks the canvas calls as the game's canvas does: the colour and text
// position are state that later calls use. `Visit` is told, for each call
// that draws, the area it covers; for text, with the text laid out in
// `layout`. An overload set with no default, so a forgotten op fails to
// compile.
template <class Visit>
class CanvasWalk {
 public:
  CanvasWalk(TextLayout& layout, Visit& visit) : layout_(&layout), visit_(&visit) {}

  void operator()(const canvas::SetColor& op) { (*visit_)(op); }
  void operator()(const canvas::SetPosition& op) {
    x_ = op.x;
    y_ = op.y;
  }
  void operator()(const canvas::DrawRect& op) {
    (*visit_)(op, between(op.x1, op.y1, op.x2, op.y2));
  }
  void operator()(const canvas::DrawString& op) {
    if (!drawable(op)) {
      (*visit_)(op, Area{});
      return;
    }
    const TextExtent extent = layout_->layOut(op.text);
    const double shadow = op.shadow ? kShadowOffset : 0;
    (*visit_)(op,
              between(x_, y_, x_ + (extent.width + shadow) * op.scaleX,
                      y_ + (extent.height + shadow) * op.scaleY),
              x_, y_);
  }
  void operator()(const canvas::DrawLine& op) {
    if (!drawable(op)) {
      (*visit_)(op, Area{});
      return;
    }
    const Area ends = between(op.x1, op.y1, op.x2, op.y2);
    const double half = op.width / 2;
    (*visit_)(op, Area{ends.x1 - half, ends.y1 - half, ends.x2 + half, ends.y2 + half});
  }
  void operator()(const canvas::DrawBox& op) { (*visit_)(op, between(op.x1, op.y1, op.x2, op.y2)); }
  void operator()(const canvas::FillTriangle& op) {
    (*visit_)(op,
              Area{std::min({op.x1, op.x2, op.x3}) * 1.0, std::min({op.y1, op.y2, op.y3}) * 1.0,
                   std::max({op.x1, op.x2, op.x3}) * 1.0, std::max({op.y1, op.y2, op.y3}) * 1.0});
  }

 private:
  TextLayout* layout_;
  Visit* visit_;
  double x_ = 0, y_ = 0;
};

// Plays the calls onto a picture's surface, noting what it cannot show as
// called.
class Painter {
 public:
  Painter(PictureSurface& surface, TextLayout& layout, PictureNotes& notes)
      : surface_(&surface), layout_(&layout), notes_(&notes) {}

  void operator()(const canvas::SetColor& op) {
    colour_ = {op.red / 255.0, op.green / 255.0, op.blue / 255.0, op.opacity / 255.0};
  }
  void operator()(const canvas::DrawRect&, const Area& area) {
    surface_->fillRect(area.x1, area.y1, area.x2 - area.x1, area.y2 - area.y1, colour_);
  }
  void operator()(const canvas::DrawString& op, const Area&, double x = 0, double y = 0) {
    if (!drawable(op)) {
      skip(op, "at scale", op.scaleX, op.scaleY);
      return;
    }
    noteMissing();
    if (op.shadow) {
      surface_->drawText(*layout_, x, y, op.scaleX, op.scaleY, kShadowOffset,
                         {0, 0, 0, colour_.alpha * 0.8});
    }
    surface_->drawText(*layout_, x, y, op.scaleX, op.scaleY, 0, colour_);
  }
  void operator()(const canvas::DrawLine& op, const Area&) {
    if (!drawable(op)) {
      skip(op, "of width", op.width);
      return;
    }
    surface_->strokeLine(op.x1, op.y1, op.x2, op.y2, op.width, colour_);
  }
  void operator()(const canvas::DrawBox&, const Area& area) {
    // One unit wide inside the corners: the stroke's middle half a unit in.
    surface_->strokeRect(area.x1 + 0.5, area.y1 + 0.5, std::max(0.0, area.x2 - area.x1 - 1),
                         std::max(0.0, area.y2 - area.y1 - 1), 1, colour_);
  }
  void operator()(const canvas::FillTriangle& op, const Area&) {
    surface_->fillTriangle(op.x1, op.y1, op.x2, op.y2, op.x3, op.y3, colour_);
  }

 private:
  // A call left out, counted; the first named as it was called, on one line.
  template <class Op, class... Values>
  void skip(const Op&, const char* what, Values... values) {
    if (notes_->skipped++ > 0) return;
    std::ostringstream call;
    call.imbue(std::locale::classic());  // whatever global locale the module set
    call << canvas::OpTraits<Op>::name << " " << what;
    const char* separator = " ";
    for (const float value : {values...}) {
      call << separator << value;
      separator = " by ";
    }
    notes_->firstSkipped = call.str();
  }

  // The characters no font draws, each once a picture, named with the first
  // text they were in, one note a text: the picture shows a box for each,
  // which is not to pass silently.
  void noteMissing() {
    std::string named;
    for (const char32_t character : layout_->missing()) {
      if (std::find(noted_.begin(), noted_.end(), character) != noted_.end()) continue;
      noted_.push_back(character);
      named += (named.empty() ? "" : ", ") + characterName(character);
    }
    if (named.empty()) return;
    std::ostringstream sentence;
    sentence << "no font draws " << named << " in " << std::quoted(layout_->text());
    notes_->missingCharacters.push_back(sentence.str());
  }

  PictureSurface* surface_;
  TextLayout* layout_;
  PictureNotes* notes_;
  std::vector<char32_t> noted_;
  Colour colour_;
};

// The area each drawing call covers, joined, and how many drew something
// and how many of those reached the canvas.
struct DrawnArea {
  Area canvas;
  Area drawn;
  std::size_t drawing = 0;
  std::size_t onCanvas = 0;

  void operator()(const canvas::SetColor&) {}
  template <class Op>
  void operator()(const Op&, const Area& area, double = 0, double = 0) {
    if (area.empty()) return;
    ++drawing;
    if (!area.within(canvas).empty()) ++onCanvas;
    drawn = drawn.joined(area);
  }
};

template <class Visit>
void walk(const canvas::RecordedFrame& frame, TextLayout& layout, Visit& visit) {
  CanvasWalk<Visit> calls(layout, visit);
  for (const canvas::FrameEntry& entry : frame.entries) {
    if (const auto* op = std::get_if<canvas::CanvasOp>(&entry)) std::visit(calls, *op);
  }
}

DrawnArea drawnArea(const canvas::RecordedFrame& frame, TextLayout& layout) {
  DrawnArea area;
  area.canvas = {0, 0, static_cast<double>(frame.canvas.width),
                 static_cast<double>(frame.canvas.height)};
  walk(frame, layout, area);
  return area;
}

// A sheet's tiles are under a strip this many pixels high naming the frame,
// in rows of this many, this far apart.
constexpr int kLabelPixels = 24;
constexpr int kTilesPerRow = 4;
constexpr int kTileGap = 4;
// Wide enough for the label, however small the crop.
constexpr int kLeastTileWidth = 120;
// What a tile shows of its canvas: what the frames drew, this far around.
constexpr double kCropMargin = 16;
// The largest tile, in pixels: a 1920×1080 canvas drawn all over shows at
// half size, as four tiles fit a wide screen.
constexpr double kLargestTileWidth = 960;
constexpr double kLargestTileHeight = 1080;

// Where a tile's picture comes from and how big it is.
struct TileLayout {
  double x = 0, y = 0;        // the canvas point at the tile's top left
  double scale = 1;           // tile pixels a canvas unit
  int width = 0, height = 0;  // pixels
};

// What every tile shows: the part of the canvas the frames drew on, at full
// size where it is no larger than kLargestTile*, scaled down to fit where it
// is, so that a sheet of any canvas the scene format takes stays far inside
// Cairo's 32,767 pixels (and GDI+'s bitmaps' memory).
TileLayout tileLayout(canvas::CanvasSize canvas, const Area& drawn) {
  TileLayout tile;
  const Area whole{0, 0, static_cast<double>(canvas.width), static_cast<double>(canvas.height)};
  Area crop = Area{drawn.x1 - kCropMargin, drawn.y1 - kCropMargin, drawn.x2 + kCropMargin,
                   drawn.y2 + kCropMargin}
                  .within(whole);
  // Nothing drawn on the canvas: the canvas, to show there is nothing.
  if (drawn.within(whole).empty()) crop = whole;
  tile.x = std::floor(crop.x1);
  tile.y = std::floor(crop.y1);
  const double width = std::ceil(crop.x2) - tile.x;
  const double height = std::ceil(crop.y2) - tile.y;
  tile.scale = std::min({1.0, kLargestTileWidth / width, kLargestTileHeight / height});
  tile.width = std::max(kLeastTileWidth, static_cast<int>(std::ceil(width * tile.scale)));
  tile.height = std::max(1, static_cast<int>(std::ceil(height * tile.scale)));
  return tile;
}

// The frame's canvas, backdrop and calls, in the surface's current view.
void paintFrame(PictureSurface& surface, TextLayout& layout, const canvas::RecordedFrame& frame,
                PictureNotes& notes) {
  surface.fillRect(0, 0, frame.canvas.width, frame.canvas.height, kBackdrop);
  Painter painter(surface, layout, notes);
  walk(frame, layout, painter);
}

}  // namespace

std::vector<std::string> PictureNotes::sentences() const {
  std::vector<std::string> lines;
  if (skipped > 0) {
    lines.push_back("the picture leaves out " + std::to_string(skipped) +
                    " call(s) it cannot draw, the first " + firstSkipped);
  }
  lines.insert(lines.end(), missingCharacters.begin(), missingCharacters.end());
  if (allOutside > 0) {
    lines.push_back("nothing drawn lands on the canvas: " + std::to_string(allOutside) +
                    " drawing call(s) fell outside it");
  }
  return lines;
}

PictureNotes renderPng(const canvas::RecordedFrame& frame, std::ostream& out) {
  PictureNotes notes;
  TextLayout layout;
  const DrawnArea drawn = drawnArea(frame, layout);
  if (drawn.drawing > 0 && drawn.onCanvas == 0) notes.allOutside = drawn.drawing;
  PictureSurface surface(frame.canvas.width, frame.canvas.height);
  paintFrame(surface, layout, frame, notes);
  surface.writePng(out);
  return notes;
}

PictureNotes renderSheet(const std::vector<SheetTile>& tiles, std::ostream& out) {
  PictureNotes notes;
  TextLayout layout;
  // Every frame of a run has the same canvas; every tile shows the same part
  // of it, what any of them drew.
  const canvas::CanvasSize canvas = tiles.empty() ? canvas::CanvasSize{} : tiles[0].drawn.canvas;
  Area drawn;
  for (const SheetTile& each : tiles) {
    const DrawnArea area = drawnArea(each.drawn, layout);
    drawn = drawn.joined(area.drawn);
  }
  const TileLayout tile = tileLayout(canvas, drawn);
  const int count = std::max(1, static_cast<int>(tiles.size()));
  const int columns = std::min(count, kTilesPerRow);
  const int rows = (count + kTilesPerRow - 1) / kTilesPerRow;
  const int cellWidth = tile.width + kTileGap;
  const int cellHeight = kLabelPixels + tile.height + kTileGap;

  PictureSurface surface(columns * cellWidth - kTileGap, rows * cellHeight - kTileGap);
  surface.paint(kSheetBackground);
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const double x = static_cast<double>(static_cast<int>(i) % kTilesPerRow * cellWidth);
    const double y = static_cast<double>(static_cast<int>(i) / kTilesPerRow * cellHeight);
    layout.layOut("frame " + std::to_string(tiles[i].frame));
    surface.drawText(layout, x + 4, y + (kLabelPixels - kFontPixels * 1.2) / 2, 1, 1, 0,
                     kLabelColour);
    surface.enterTile({x, y + kLabelPixels, static_cast<double>(tile.width),
                       static_cast<double>(tile.height), tile.scale, tile.x, tile.y});
    paintFrame(surface, layout, tiles[i].drawn, notes);
    surface.leaveTile();
  }
  surface.writePng(out);
  return notes;
}

namespace {

// Canvas units rounded up, as far as a Vector2 holds.
std::int32_t wholeUnits(double units) {
  return static_cast<std::int32_t>(std::min(std::ceil(units), 2147483647.0));
}

class PictureTextMeasure final : public pluginsdk::host::TextMeasure {
 public:
  Vector2 measure(std::string_view text, float scaleX, float scaleY) override {
    if (text.empty() || !drawableScales(scaleX, scaleY)) return {0, 0};
    if (!layout_) layout_.emplace();
    // Rounded up, so that a box of this size holds what the picture draws.
    const TextExtent extent = layout_->layOut(text);
    return {wholeUnits(extent.width * std::fabs(scaleX)),
            wholeUnits(extent.height * std::fabs(scaleY))};
  }

 private:
  std::optional<TextLayout> layout_;
};

}  // namespace

std::unique_ptr<pluginsdk::host::TextMeasure> pictureTextMeasure() {
  return std::make_unique<PictureTextMeasure>();
}

std::string characterName(char32_t character) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(character));
  return name;
}

}  // namespace quillmark::host
