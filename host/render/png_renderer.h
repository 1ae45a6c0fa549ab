// Renders a recorded frame's canvas as a person would see it over the game,
// into a PNG file. Linux builds only (Cairo).
#pragma once

#include <string>

#include "canvas/recorded_frame.h"

namespace quillmark::host {

// Draws `frame` at its canvas size, one pixel a canvas unit, over a plain
// backdrop. Throws std::runtime_error naming the file if it cannot be written.
void renderPng(const canvas::RecordedFrame& frame, const std::string& path);

// Whether this build writes pictures (renderPng throws where it does not).
bool writesPictures();

}  // namespace quillmark::host
