/*
 * Builds a Picture from a PNG through Cairo. Only a surface that loaded and is in the opaque RGB24
 * format counts as readable, and its pixels are copied row by row as red, green and blue.
 */
#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "host/tests/support/picture.h"

namespace quillmark::host::test {

Picture::Picture(const std::string& path) {
  const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create_from_png(path.c_str()), cairo_surface_destroy);
  // A failed load or any other format leaves readable_ false, width and height zero, and no
  // pixels.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS ||
      cairo_image_surface_get_format(surface.get()) != CAIRO_FORMAT_RGB24)
    return;
  readable_ = true;
  width_ = cairo_image_surface_get_width(surface.get());
  height_ = cairo_image_surface_get_height(surface.get());
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  pixels_.reserve(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      std::uint32_t pixel = 0;
      // Each pixel is a native-order 32-bit word with red in bits 16–23, green in 8–15 and blue in
      // 0–7. Rows start every stride bytes, which may exceed width × 4, and memcpy avoids an
      // unaligned read.
      std::memcpy(&pixel, data + static_cast<std::ptrdiff_t>(y) * stride + x * 4, sizeof pixel);
      pixels_.push_back({static_cast<int>(pixel >> 16 & 0xFF), static_cast<int>(pixel >> 8 & 0xFF),
                         static_cast<int>(pixel & 0xFF)});
    }
  }
}

}  // namespace quillmark::host::test
