// Which frames a contact sheet keeps: each where the drawing changed, up to
// its most tiles, and the numbers of the rest.

#include "host/render/contact_sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmark::host {
namespace {

// Empty text gives a frame with no entries, so frames 1, 2 and 8 below draw the same nothing.
canvas::RecordedFrame drawing(const std::string& text) {
  canvas::RecordedFrame frame;
  if (!text.empty())
    frame.entries.emplace_back(canvas::CanvasOp{canvas::DrawString{text, 1, 1, false, false}});
  return frame;
}

// Collects the frame numbers of the kept tiles, in the order the sheet keeps them.
std::vector<std::uint64_t> framesOf(const ContactSheet& sheet) {
  std::vector<std::uint64_t> frames;
  for (const SheetTile& tile : sheet.tiles()) frames.push_back(tile.frame);
  return frames;
}

TEST(ContactSheet, KeepsTheFirstFrameAndEachThatChangesTheDrawing) {
  ContactSheet sheet;
  const std::vector<std::string> drawn = {"", "", "a", "a", "b", "a", "a", ""};
  // Frames are numbered from 1: frame 1 is kept as the first, 3 turns blank to "a", 5 to "b", 6
  // back to "a", and 8 back to blank, while 2, 4 and 7 repeat their predecessor.
  for (std::size_t i = 0; i < drawn.size(); ++i) sheet.offer(i + 1, drawing(drawn[i]));
  EXPECT_EQ(framesOf(sheet), (std::vector<std::uint64_t>{1, 3, 5, 6, 8}));
  EXPECT_TRUE(sheet.leftOut().empty());
  // Tile 2 is frame 5, the one that drew "b".
  EXPECT_EQ(sheet.tiles()[2].drawn.canvasOps(), drawing("b").canvasOps());
}

TEST(ContactSheet, NamesTheChangedFramesPastItsMostTiles) {
  ContactSheet sheet;
  for (std::uint64_t frame = 1; frame <= kMostSheetTiles + 3; ++frame) {
    sheet.offer(frame, drawing(std::to_string(frame)));
    sheet.offer(frame, drawing(std::to_string(frame)));  // unchanged: never a tile
  }
  // Frames 1 to kMostSheetTiles each changed the drawing, so they fill every tile and the three
  // after them are only named in leftOut.
  EXPECT_EQ(sheet.tiles().size(), kMostSheetTiles);
  EXPECT_EQ(sheet.tiles().back().frame, kMostSheetTiles);
  EXPECT_EQ(sheet.leftOut(), (std::vector<std::uint64_t>{kMostSheetTiles + 1, kMostSheetTiles + 2,
                                                         kMostSheetTiles + 3}));
}

}  // namespace
}  // namespace quillmark::host
