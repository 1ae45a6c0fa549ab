#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// GDI+ needs what windows.h declares first.
#include <gdiplus.h>
#include <objidl.h>

#include <memory>

#include "host/tests/support/picture.h"

namespace quillmark::host::test {

Picture::Picture(const std::string& path) {
  // GDI+ counts its starts: the program's own, if any, is left running.
  Gdiplus::GdiplusStartupInput input;
  input.SuppressBackgroundThread = TRUE;
  Gdiplus::GdiplusStartupOutput output;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, &output) != Gdiplus::Ok) return;
  {
    const std::wstring widePath(path.begin(), path.end());  // the tests' paths are ASCII
    Gdiplus::Bitmap bitmap(widePath.c_str());
    // An opaque PNG, as Cairo reads it: 24 bits a pixel.
    if (bitmap.GetLastStatus() == Gdiplus::Ok && bitmap.GetPixelFormat() == PixelFormat24bppRGB) {
      GUID format{};
      bitmap.GetRawFormat(&format);
      readable_ = format == Gdiplus::ImageFormatPNG;
    }
    width_ = static_cast<int>(bitmap.GetWidth());
    height_ = static_cast<int>(bitmap.GetHeight());
    const Gdiplus::Rect whole(0, 0, width_, height_);
    Gdiplus::BitmapData bits{};
    if (readable_ && bitmap.LockBits(&whole, Gdiplus::ImageLockModeRead, PixelFormat24bppRGB,
                                     &bits) == Gdiplus::Ok) {
      pixels_.reserve(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
      for (int y = 0; y < height_; ++y) {
        const auto* row = static_cast<const unsigned char*>(bits.Scan0) +
                          static_cast<std::ptrdiff_t>(y) * bits.Stride;
        for (int x = 0; x < width_; ++x)  // blue, green, red
          pixels_.push_back({row[x * 3 + 2], row[x * 3 + 1], row[x * 3]});
      }
      bitmap.UnlockBits(&bits);
    } else {
      readable_ = false;
    }
  }
  Gdiplus::GdiplusShutdown(token);
}

}  // namespace quillmark::host::test
