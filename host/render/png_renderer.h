// Renders a recorded frame's canvas as a person would see it over the game,
// into a PNG file, alone or as a tile of a contact sheet: through Cairo, its
// text laid out by Pango, on Linux; through GDI+ on Windows
// (host/render/picture_surface.h, host/render/text_layout.h).
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "canvas/recorded_frame.h"
#include "host/render/contact_sheet.h"
#include "pluginsdk/host/world.h"

namespace quillmark::host {

// What a picture could not show as called, for the notes its writer prints
// once the picture is written.
struct PictureNotes {
  // Calls the picture cannot draw (text at scale 0, NaN or infinite), which
  // the trace records all the same.
  std::size_t skipped = 0;
  std::string firstSkipped;  // the first call left out, as it was called
  // The characters no font draws, each named once, in a sentence for the
  // first text they were in: `no font draws U+E000, U+E001 in "A\u{E000}B"`.
  std::vector<std::string> missingCharacters;
  // Drawing calls that drew, or would have, in a picture where none of them
  // landed on the canvas (0 when something did, or nothing was drawn): all of
  // them fell outside it.
  std::size_t allOutside = 0;

  // The notes, one sentence each, in that order.
  std::vector<std::string> sentences() const;
};

// Draws `frame` at its canvas size, one pixel a canvas unit, over a plain
// backdrop, as PNG bytes written to `out`; whether they reached their file is
// for the stream's owner to tell. What it cannot show as called it leaves out
// or draws as a box, noting it.
PictureNotes renderPng(const canvas::RecordedFrame& frame, std::ostream& out);

// Draws the tiles in rows of four under a strip that names each frame
// ("frame 120"), into `out` as renderPng does: see sheetLayout for their
// size.
PictureNotes renderSheet(const std::vector<SheetTile>& tiles, std::ostream& out);

// What CanvasWrapper::MeasureString answers from in a session: the
// picture's own text layout, so that text measured is the size the picture
// draws it. Made with no fonts loaded; they are at the first measurement.
std::unique_ptr<pluginsdk::host::TextMeasure> pictureTextMeasure();

}  // namespace quillmark::host
