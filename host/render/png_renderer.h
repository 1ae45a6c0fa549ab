// Renders a recorded frame's canvas as a person would see it over the game,
// into a PNG file, alone or as a tile of a contact sheet. Linux builds only
// (Cairo).
#pragma once

#include <string>
#include <vector>

#include "canvas/recorded_frame.h"
#include "host/render/contact_sheet.h"

namespace quillmark::host {

// Draws `frame` at its canvas size, one pixel a canvas unit, over a plain
// backdrop. Throws std::runtime_error naming the file if it cannot be written.
void renderPng(const canvas::RecordedFrame& frame, const std::string& path);

// Draws the tiles in rows of four, each at half its canvas's size under a
// strip that names its frame ("frame 120"). Throws as renderPng does.
void renderSheet(const std::vector<SheetTile>& tiles, const std::string& path);

// Whether this build writes pictures (renderPng throws where it does not).
bool writesPictures();

}  // namespace quillmark::host
