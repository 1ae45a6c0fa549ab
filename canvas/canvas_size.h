// The size of the canvas a frame is drawn on. The one place the default
// size is written: a scene that gives none, a recorder made without one and
// the picture all take it from here.
#pragma once

namespace quillmark::canvas {

struct CanvasSize {
  int width = 1920;  // canvas units, which the picture draws one pixel each
  int height = 1080;
  bool operator==(const CanvasSize&) const = default;
};

}  // namespace quillmark::canvas
