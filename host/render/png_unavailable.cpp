// Builds without Cairo (Windows) write no pictures.
#include <stdexcept>

#include "host/render/png_renderer.h"

namespace quillmark::host {

// Throws instead of drawing, so a caller gets no notes and must handle the runtime_error that
// names the option it asked for.
PictureNotes renderPng(const canvas::RecordedFrame&, std::ostream&) {
  throw std::runtime_error("this build writes no pictures (--png is Linux-only)");
}

PictureNotes renderSheet(const std::vector<SheetTile>&, std::ostream&) {
  throw std::runtime_error("this build writes no pictures (--sheet is Linux-only)");
}

// No picture is ever drawn here, so there are never notes to turn into sentences.
std::vector<std::string> PictureNotes::sentences() const { return {}; }

// Returns null rather than a measure.
std::unique_ptr<pluginsdk::host::TextMeasure> pictureTextMeasure() { return nullptr; }

// Answers false in this build, where both writers throw.
bool writesPictures() { return false; }

}  // namespace quillmark::host
