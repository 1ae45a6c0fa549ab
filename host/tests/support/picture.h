// A PNG the program wrote, decoded to look at as a person would: by the
// Cairo the Linux build draws with, by GDI+ on Windows (picture_cairo.cpp,
// picture_gdiplus.cpp), each reading what the other build wrote alike.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "canvas/recorded_frame.h"
#include "host/render/png_renderer.h"
#include "host/tests/support/host_program.h"

namespace quillmark::host::test {

struct Rgb {
  int red, green, blue;
};

class Picture {
 public:
  // Not readable() when the file is missing or is not an opaque PNG.
  explicit Picture(const std::string& path);

  bool readable() const { return readable_; }
  int width() const { return width_; }
  int height() const { return height_; }
  Rgb at(int x, int y) const {
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x)];
  }

  // Pixels in [x1, x2) × [y1, y2) light enough to be the panel's text.
  int lightPixels(int x1, int y1, int x2, int y2) const {
    int count = 0;
    for (int y = y1; y < y2; ++y) {
      for (int x = x1; x < x2; ++x) {
        const Rgb c = at(x, y);
        if (c.red > 150 && c.green > 150 && c.blue > 150) ++count;
      }
    }
    return count;
  }

 private:
  bool readable_ = false;
  int width_ = 0, height_ = 0;
  std::vector<Rgb> pixels_;  // row by row from the top left
};

// The picture of a recorded frame, through a file as `run` writes it.
inline Picture drawn(const canvas::RecordedFrame& frame, const std::string& name,
                     PictureNotes* notes = nullptr) {
  std::ostringstream png;
  const PictureNotes made = renderPng(frame, png);
  if (notes) *notes = made;
  return Picture(scratchFile(name + ".png", png.str()));
}

// A player's name in a script a player's may be in.
struct Name {
  const char* script;
  const char* text;
};
// Names both builds' fonts draw.
inline constexpr Name kNamesEveryBuildDraws[] = {
    {"Latin with diacritics", "Zoë Ångström-Łukasiewicz"},
    {"Cyrillic", "Дмитрий Шостакович"},
    {"Greek", "Αλέξανδρος Παπαδόπουλος"},
};

// `name` at scales 0.5, 1 and 2, measured as CanvasWrapper::MeasureString
// answers in a session, then drawn at (20, 20): all its light pixels inside
// the size measured, the rightmost within a few pixels of its right end (a
// last glyph's side bearing, and the edge antialiasing dims).
inline void expectTextIsTheSizeItMeasures(const Name& name) {
  const std::unique_ptr<pluginsdk::host::TextMeasure> measure = pictureTextMeasure();
  ASSERT_NE(measure, nullptr);
  for (const float scale : {0.5f, 1.0f, 2.0f}) {
    SCOPED_TRACE(std::string(name.script) + " at scale " + std::to_string(scale));
    const Vector2 size = measure->measure(name.text, scale, scale);
    ASSERT_GT(size.X, 0);
    ASSERT_GT(size.Y, 0);
    canvas::FrameRecorder recorder(canvas::CanvasSize{size.X + 40, size.Y + 40});
    recorder.draw(canvas::SetPosition{20, 20});
    recorder.draw(canvas::DrawString{name.text, scale, scale, false, false});
    const Picture picture = drawn(recorder.take(), "measured");
    ASSERT_TRUE(picture.readable());
    const int all = picture.lightPixels(0, 0, picture.width(), picture.height());
    EXPECT_GT(all, 0);
    EXPECT_EQ(picture.lightPixels(20, 20, 20 + size.X, 20 + size.Y), all)
        << "text outside " << size.X << " by " << size.Y;
    int right = 0;
    for (int x = 0; x < picture.width(); ++x) {
      if (picture.lightPixels(x, 0, x + 1, picture.height()) > 0) right = x + 1;
    }
    EXPECT_GE(right, 20 + size.X - 2 - 2 * scale) << "text narrower than " << size.X;
  }
}

}  // namespace quillmark::host::test
