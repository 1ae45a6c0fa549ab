// The picture `run --png` writes, decoded and looked at as a person would:
// its size, the backdrop, the panel darkened once for every time it was
// drawn, and text on each of the panel's rows. Fonts may differ from machine
// to machine, so text is found by its light pixels, not compared exactly.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/tests/support/host_program.h"

namespace quillmark::host::test {
namespace {

struct Rgb {
  int red, green, blue;
};

class Picture {
 public:
  explicit Picture(const std::string& path)
      : surface_(cairo_image_surface_create_from_png(path.c_str()), cairo_surface_destroy) {}

  bool readable() const {
    return cairo_surface_status(surface_.get()) == CAIRO_STATUS_SUCCESS &&
           cairo_image_surface_get_format(surface_.get()) == CAIRO_FORMAT_RGB24;
  }
  int width() const { return cairo_image_surface_get_width(surface_.get()); }
  int height() const { return cairo_image_surface_get_height(surface_.get()); }

  Rgb at(int x, int y) const {
    const unsigned char* row =
        cairo_image_surface_get_data(surface_.get()) +
        static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface_.get());
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof pixel);
    return {static_cast<int>(pixel >> 16 & 0xFF), static_cast<int>(pixel >> 8 & 0xFF),
            static_cast<int>(pixel & 0xFF)};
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
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface_;
};

// The picture of a scene (the default one when `sceneText` is empty).
Picture render(const std::string& name, const std::string& sceneText) {
  const std::string path = std::string(QUILLMARK_TEST_SCRATCH_DIR) + "/" + name + ".png";
  std::remove(path.c_str());
  std::vector<std::string> arguments = {"run", "--png", path};
  if (!sceneText.empty()) {
    arguments.push_back("--scene");
    arguments.push_back(scratchFile(name + ".json", sceneText));
  }
  const ProgramRun run = runHost(arguments);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  return Picture(path);
}

// The backdrop's channel under `panels` fills of black at opacity 30.
int darkened(int channel, int panels) {
  return static_cast<int>(std::lround(channel * std::pow(1.0 - 30.0 / 255.0, panels)));
}

void expectNear(Rgb actual, Rgb expected) {
  EXPECT_NEAR(actual.red, expected.red, 2);
  EXPECT_NEAR(actual.green, expected.green, 2);
  EXPECT_NEAR(actual.blue, expected.blue, 2);
}

TEST(HostPicture, DefaultSceneShowsSixPanelsOverTheBackdrop) {
  const Picture picture = render("default-scene", "");
  ASSERT_TRUE(picture.readable());
  EXPECT_EQ(picture.width(), 1920);
  EXPECT_EQ(picture.height(), 1080);

  const Rgb backdrop = picture.at(1000, 800);
  expectNear(picture.at(0, 0), backdrop);
  expectNear(picture.at(256, 300), backdrop);  // just right of the panel
  // Inside the panel, right of the text: six panels, one over another.
  expectNear(picture.at(250, 194),
             {darkened(backdrop.red, 6), darkened(backdrop.green, 6), darkened(backdrop.blue, 6)});
  for (int row = 200; row <= 340; row += 20) {
    EXPECT_GT(picture.lightPixels(15, row, 255, row + 20), 20) << "no text in row " << row;
  }
  EXPECT_EQ(picture.lightPixels(0, 366, 400, 600), 0) << "text below the panel";
}

// A name whose bytes are not UTF-8, or hold a NUL, must not cost the
// picture its text: the name shows with a mark for each odd byte, and every
// row after it is drawn.
TEST(HostPicture, ANameThatIsNotUtf8StillShowsEveryRow) {
  const Picture picture = render("odd-name", R"({
    "canvas": [400, 400],
    "camera": {"view_target": "v"},
    "event": {"cars": [{"player": "v"}]},
    "players": {"v": {"name": [65, 255, 66, 0, 67, 10]}}})");
  ASSERT_TRUE(picture.readable());
  for (int row = 200; row <= 340; row += 20) {
    EXPECT_GT(picture.lightPixels(15, row, 255, row + 20), 20) << "no text in row " << row;
  }
}

}  // namespace
}  // namespace quillmark::host::test
