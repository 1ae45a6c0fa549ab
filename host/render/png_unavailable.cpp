// Builds without Cairo (Windows) write no pictures.
#include <stdexcept>

#include "host/render/png_renderer.h"

namespace quillmark::host {

PictureSkips renderPng(const canvas::RecordedFrame&, std::ostream&) {
  throw std::runtime_error("this build writes no pictures (--png is Linux-only)");
}

PictureSkips renderSheet(const std::vector<SheetTile>&, std::ostream&) {
  throw std::runtime_error("this build writes no pictures (--sheet is Linux-only)");
}

bool writesPictures() { return false; }

}  // namespace quillmark::host
