// `run --sheet`: the frames of a run where the drawing changed, gathered
// for one picture of them all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "canvas/recorded_frame.h"

namespace quillmark::host {

// The most tiles a sheet holds, four rows of four: enough for the turns of
// a replay, while each tile stays large enough to read.
inline constexpr std::size_t kMostSheetTiles = 16;

struct SheetTile {
  std::uint64_t frame = 1;  // from 1, as a scene's timeline numbers frames
  canvas::RecordedFrame drawn;
};

class ContactSheet {
 public:
  // Keeps frame `frame` (from 1) when it is the first offered or its canvas
  // calls differ from the frame offered before it's; past kMostSheetTiles
  // tiles, only its number.
  void offer(std::uint64_t frame, const canvas::RecordedFrame& drawn);

  const std::vector<SheetTile>& tiles() const { return tiles_; }
  // The frames whose drawing changed that the sheet had no room for.
  const std::vector<std::uint64_t>& leftOut() const { return leftOut_; }

 private:
  std::vector<SheetTile> tiles_;
  std::vector<std::uint64_t> leftOut_;
  std::vector<canvas::CanvasOp> previous_;
  bool offered_ = false;
};

}  // namespace quillmark::host
