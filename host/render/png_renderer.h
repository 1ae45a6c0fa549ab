// Renders a recorded frame's canvas as a person would see it over the game,
// into a PNG file, alone or as a tile of a contact sheet. Linux builds only
// (Cairo).
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "canvas/recorded_frame.h"
#include "host/render/contact_sheet.h"

namespace quillmark::host {

// Draws `frame` at its canvas size, one pixel a canvas unit, over a plain
// backdrop, as PNG bytes written to `out`; whether they reached their file is
// for the stream's owner to tell. A call the picture cannot draw (text at
// scale 0, NaN or infinite), which the trace records all the same, is left
// out of the picture and counted; the rest is drawn.
struct PictureSkips {
  std::size_t count = 0;
  std::string first;  // the first call left out, as it was called
};
PictureSkips renderPng(const canvas::RecordedFrame& frame, std::ostream& out);

// Draws the tiles in rows of four, each at half its canvas's size under a
// strip that names its frame ("frame 120"), into `out` as renderPng does,
// leaving out what it does.
PictureSkips renderSheet(const std::vector<SheetTile>& tiles, std::ostream& out);

// Whether this build writes pictures (renderPng throws where it does not).
bool writesPictures();

}  // namespace quillmark::host
