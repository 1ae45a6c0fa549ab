/*
 * Keeps a frame as a tile when its canvas calls differ from those of the frame offered just
 * before. Past kMostSheetTiles tiles, it keeps only the frame's number.
 */
#include "host/render/contact_sheet.h"

namespace quillmark::host {

void ContactSheet::offer(std::uint64_t frame, const canvas::RecordedFrame& drawn) {
  std::vector<canvas::CanvasOp> ops = drawn.canvasOps();
  if (offered_ && ops == previous_) return;
  offered_ = true;
  previous_ = std::move(ops);
  if (tiles_.size() < kMostSheetTiles) {
    tiles_.push_back({frame, drawn});
  } else {
    leftOut_.push_back(frame);
  }
}

}  // namespace quillmark::host
