// The pictures `run --png` and `run --sheet` write, decoded and looked at as a person would:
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
#include <sstream>
#include <string>
#include <vector>

#include "canvas/recorded_frame.h"
#include "host/render/png_renderer.h"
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

// The contact sheet of a replay where the camera switches to Bo (frame 2),
// Bo's car is demolished (frame 3) and the replay ends (frame 4): one tile a
// frame, as each changes the drawing, at half the canvas's size under a
// strip naming the frame.
TEST(HostPicture, ContactSheetShowsEachFrameWhereTheDrawingChanged) {
  const std::string path = std::string(QUILLMARK_TEST_SCRATCH_DIR) + "/timeline-sheet.png";
  std::remove(path.c_str());
  const ProgramRun run = runHost(
      {"run", "--scene", std::string(QUILLMARK_HOST_TESTS_DIR) + "/goldens/timeline.scene.json",
       "--frames", "7", "--sheet", path});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, "");  // a picture, so no trace
  EXPECT_EQ(run.err, "");  // every changed frame has its tile
  const Picture sheet(path);
  ASSERT_TRUE(sheet.readable());
  constexpr int kLabel = 24, kGap = 4, kTileWidth = 960, kTileHeight = 540;
  EXPECT_EQ(sheet.width(), 4 * (kTileWidth + kGap) - kGap);
  EXPECT_EQ(sheet.height(), kLabel + kTileHeight);

  auto tileX = [&](int tile) { return tile * (kTileWidth + kGap); };
  const Rgb backdrop = sheet.at(tileX(0) + 600, kLabel + 400);
  for (int tile = 0; tile < 4; ++tile) {
    SCOPED_TRACE("tile " + std::to_string(tile));
    EXPECT_GT(sheet.lightPixels(tileX(tile), 0, tileX(tile) + 120, kLabel), 30) << "no label";
    // The panel's text at half size: rows from y 100 to 170, x 7 to 120.
    const int text = sheet.lightPixels(tileX(tile), kLabel + 95, tileX(tile) + 128, kLabel + 175);
    if (tile < 3) {
      EXPECT_GT(text, 100);
    } else {
      EXPECT_EQ(text, 0);  // the replay has ended
    }
  }
  // Two panels, one over another, darken more than one.
  const Rgb two = sheet.at(tileX(1) + 125, kLabel + 97);
  const Rgb one = sheet.at(tileX(2) + 125, kLabel + 97);
  EXPECT_LT(two.blue, one.blue);
  EXPECT_LT(one.blue, backdrop.blue);
  expectNear(sheet.at(tileX(3) + 125, kLabel + 97), backdrop);
}

// Past the sheet's 16 tiles, the frames left out are named on standard
// error, and the run still succeeds.
TEST(HostPicture, ContactSheetNamesTheFramesItHasNoRoomFor) {
  std::string timeline;
  for (int frame = 2; frame <= 20; ++frame) {
    timeline += std::string(frame == 2 ? "" : ", ") + R"({"frame": )" + std::to_string(frame) +
                R"(, "camera": {"view_target": ")" + (frame % 2 == 0 ? "bea" : "ada") + R"("}})";
  }
  const std::string scene = scratchFile("twenty-turns.json", R"({"timeline": [)" + timeline + "]}");
  const std::string path = std::string(QUILLMARK_TEST_SCRATCH_DIR) + "/twenty-turns.png";
  std::remove(path.c_str());
  const ProgramRun run = runHost({"run", "--scene", scene, "--sheet", path});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "quillmark-host: " + path +
                         ": the sheet shows the first 16 frames where the drawing changed; it "
                         "also changed in frame(s) 17, 18, 19, 20\n");
  const Picture sheet(path);
  ASSERT_TRUE(sheet.readable());
  EXPECT_EQ(sheet.width(), 4 * 964 - 4);
  EXPECT_EQ(sheet.height(), 4 * (24 + 540 + 4) - 4);
}

// A call the picture cannot draw, which the trace records as given, is left
// out and counted; what comes after it is still drawn.
TEST(PngPicture, LeavesOutTextItCannotDrawAndDrawsTheRest) {
  canvas::FrameRecorder recorder(canvas::CanvasSize{64, 32});
  recorder.draw(canvas::DrawString{"text", 0, 1, false, false});
  recorder.draw(canvas::DrawString{"text", std::nanf(""), 1, false, false});
  recorder.draw(canvas::DrawString{"text", 1, HUGE_VALF, false, false});
  recorder.draw(canvas::DrawString{"text", 1, -0.0f, false, false});
  recorder.draw(canvas::SetColor{255, 255, 255, 255});
  recorder.draw(canvas::DrawRect{0, 0, 64, 32});
  const canvas::RecordedFrame frame = recorder.take();
  std::ostringstream png;
  const PictureSkips skips = renderPng(frame, png);
  EXPECT_EQ(skips.count, 4u);
  EXPECT_EQ(skips.first, "DrawString at scale 0 by 1");
  const std::string path = scratchFile("skips.png", png.str());
  const Picture picture(path);
  ASSERT_TRUE(picture.readable());
  EXPECT_EQ(picture.lightPixels(0, 0, 64, 32), 64 * 32);  // the rectangle after them
}

}  // namespace
}  // namespace quillmark::host::test
