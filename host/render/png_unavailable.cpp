// Builds without Cairo (Windows) write no pictures.
#include <stdexcept>

#include "host/output/shown_name.h"
#include "host/render/png_renderer.h"

namespace quillmark::host {

void renderPng(const canvas::RecordedFrame&, const std::string& path) {
  throw std::runtime_error(shownName(path) +
                           ": this build writes no pictures (--png is Linux-only)");
}

void renderSheet(const std::vector<SheetTile>&, const std::string& path) {
  throw std::runtime_error(shownName(path) +
                           ": this build writes no pictures (--sheet is Linux-only)");
}

bool writesPictures() { return false; }

}  // namespace quillmark::host
