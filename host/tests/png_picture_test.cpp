// The pictures `run --png` and `run --sheet` write, decoded and looked at as
// a person would, in both builds (Cairo's on Linux, GDI+'s on Windows): its
// size, the backdrop, the panel darkened once for every time it was drawn,
// and text on each of the panel's rows. Fonts differ from build to build and
// machine to machine, so text is found by its light pixels, not compared
// exactly.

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
#include "host/tests/support/picture.h"

namespace quillmark::host::test {
namespace {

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

// A name with a character no font has, in every panel of the picture: one
// note, once the picture is written.
TEST(HostPicture, NamesACharacterNoFontDrawsInOneNote) {
  const std::string path = std::string(QUILLMARK_TEST_SCRATCH_DIR) + "/private-use-name.png";
  std::remove(path.c_str());
  const ProgramRun run =
      runHost({"run", "--png", path, "--scene", scratchFile("private-use-name.json", R"({
    "camera": {"view_target": "v"},
    "event": {"cars": [{"player": "v"}, {"player": "v"}, {"player": "v"}]},
    "players": {"v": {"name": "Ada\uE000"}}})")});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(normalised(run.err),
            "quillmark-host: " + path +
                ": no font draws U+E000 in \"Player Settings: Ada\xee\x80\x80\"\n");
  EXPECT_TRUE(Picture(path).readable());
}

// The contact sheet of a replay where the camera switches to Bo (frame 2),
// Bo's car is demolished (frame 3) and the replay ends (frame 4): one tile a
// frame, as each changes the drawing, under a strip naming the frame, each
// the part of the canvas the frames drew on (the panel, from 5,190 to
// 255,365) and 16 pixels around it, at full size.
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
  // From the canvas's left edge (the margin stops there) to 255 + 16, and
  // from 190 - 16 to 365 + 16.
  constexpr int kLabel = 24, kGap = 4, kTileWidth = 271, kTileHeight = 207;
  constexpr int kLeft = 0, kTop = 174;
  EXPECT_EQ(sheet.width(), 4 * (kTileWidth + kGap) - kGap);
  EXPECT_EQ(sheet.height(), kLabel + kTileHeight);

  auto tileX = [&](int tile) { return tile * (kTileWidth + kGap); };
  // A canvas point's pixel in a tile.
  auto at = [&](int tile, int x, int y) {
    return sheet.at(tileX(tile) + x - kLeft, kLabel + y - kTop);
  };
  const Rgb backdrop = at(0, 262, 370);
  for (int tile = 0; tile < 4; ++tile) {
    SCOPED_TRACE("tile " + std::to_string(tile));
    EXPECT_GT(sheet.lightPixels(tileX(tile), 0, tileX(tile) + 120, kLabel), 30) << "no label";
    // The panel's text, full size: rows from y 200 to 360, x 15 to 250.
    const int text = sheet.lightPixels(tileX(tile) + 15 - kLeft, kLabel + 200 - kTop,
                                       tileX(tile) + 250 - kLeft, kLabel + 360 - kTop);
    if (tile < 3) {
      EXPECT_GT(text, 400);
    } else {
      EXPECT_EQ(text, 0);  // the replay has ended
    }
  }
  // Two panels, one over another, darken more than one.
  const Rgb two = at(1, 250, 194);
  const Rgb one = at(2, 250, 194);
  EXPECT_LT(two.blue, one.blue);
  EXPECT_LT(one.blue, backdrop.blue);
  expectNear(at(3, 250, 194), backdrop);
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
  EXPECT_EQ(normalised(run.err),
            "quillmark-host: " + path +
                ": the sheet shows the first 16 frames where the drawing changed; it "
                "also changed in frame(s) 17, 18, 19, 20\n");
  const Picture sheet(path);
  ASSERT_TRUE(sheet.readable());
  EXPECT_EQ(sheet.width(), 4 * (271 + 4) - 4);
  EXPECT_EQ(sheet.height(), 4 * (24 + 207 + 4) - 4);
}

// A character no font has is drawn as a box and named once in the picture,
// however many texts hold it, with the first text it was in; the characters
// of one text in one note.
TEST(PngPicture, NamesACharacterNoFontDrawsOnce) {
  canvas::FrameRecorder recorder(canvas::CanvasSize{200, 60});
  recorder.draw(
      canvas::DrawString{"A\xee\x80\x80"
                         "B\xee\x80\x81",
                         1, 1, true, false});
  recorder.draw(canvas::SetPosition{0, 20});
  recorder.draw(canvas::DrawString{"\xee\x80\x80", 1, 1, false, false});
  PictureNotes notes;
  const Picture picture = drawn(recorder.take(), "private-use", &notes);
  EXPECT_EQ(notes.sentences(),
            std::vector<std::string>{"no font draws U+E000, U+E001 in \"A\xee\x80\x80"
                                     "B\xee\x80\x81\""});
  ASSERT_TRUE(picture.readable());
  EXPECT_GT(picture.lightPixels(0, 20, 200, 40), 10) << "no box for it";
}

// Text measured as CanvasWrapper::MeasureString answers in a session is the
// size the picture draws it, at several scales: nothing light outside the
// box it measures, and its ink reaching the box's right end. (The Linux
// build's other scripts: picture_scripts_test.cpp.)
TEST(PngPicture, TextIsTheSizeItMeasures) {
  for (const Name& name : kNamesEveryBuildDraws) expectTextIsTheSizeItMeasures(name);
  const std::unique_ptr<pluginsdk::host::TextMeasure> measure = pictureTextMeasure();
  EXPECT_EQ(measure->measure("x", 0, 1).X, 0);
  const Vector2 twice = measure->measure("Player Settings: Ada", 2, 2);
  const Vector2 once = measure->measure("Player Settings: Ada", 1, 1);
  EXPECT_NEAR(twice.X, 2 * once.X, 2);
  EXPECT_NEAR(twice.Y, 2 * once.Y, 2);
}

// Each shape where the canvas calls put it, in the colour set, over the
// backdrop: a rectangle and a triangle filled, a box's outline, a line, at
// half opacity over the backdrop too.
TEST(PngPicture, DrawsEachShapeWhereItsCallPutsIt) {
  canvas::FrameRecorder recorder(canvas::CanvasSize{120, 90});
  recorder.draw(canvas::SetColor{200, 40, 20, 255});
  recorder.draw(canvas::DrawRect{10, 20, 50, 40});
  recorder.draw(canvas::SetColor{30, 220, 60, 255});
  recorder.draw(canvas::FillTriangle{60, 10, 110, 10, 60, 60});
  recorder.draw(canvas::SetColor{20, 60, 240, 255});
  recorder.draw(canvas::DrawBox{10, 50, 40, 80});
  recorder.draw(canvas::SetColor{255, 255, 255, 128});
  recorder.draw(canvas::DrawLine{50, 85, 110, 85, 2});
  const Picture picture = drawn(recorder.take(), "shapes-in-colour");
  ASSERT_TRUE(picture.readable());
  ASSERT_EQ(picture.width(), 120);
  ASSERT_EQ(picture.height(), 90);
  const Rgb backdrop = picture.at(115, 45);
  // The backdrop a dusky grey-blue, as the Linux build's.
  expectNear(backdrop, {59, 77, 92});
  const Rgb red{200, 40, 20}, green{30, 220, 60}, blue{20, 60, 240};
  const Rgb halfWhite{(backdrop.red + 255) / 2, (backdrop.green + 255) / 2,
                      (backdrop.blue + 255) / 2};
  struct Point {
    const char* where;
    int x, y;
    Rgb colour;
  };
  const Point points[] = {
      {"the rectangle's top left pixel", 10, 20, red},
      {"the rectangle's bottom right pixel", 49, 39, red},
      {"left of the rectangle", 9, 30, backdrop},
      {"right of the rectangle", 50, 30, backdrop},
      {"above the rectangle", 30, 19, backdrop},
      {"below the rectangle", 30, 40, backdrop},
      {"in the triangle", 70, 20, green},
      {"past the triangle's long side", 100, 50, backdrop},
      {"the box's left side", 10, 65, blue},
      {"the box's bottom side", 25, 79, blue},
      {"inside the box", 25, 65, backdrop},
      {"on the line, at half opacity", 80, 85, halfWhite},
      {"past the line", 80, 87, backdrop},
  };
  for (const Point& point : points) {
    SCOPED_TRACE(point.where);
    expectNear(picture.at(point.x, point.y), point.colour);
  }
}

// The shapes a plugin draws: a line as wide as asked, a box's outline one
// unit wide inside its corners with its inside left alone, a filled triangle.
TEST(PngPicture, DrawsLinesBoxOutlinesAndTriangles) {
  canvas::FrameRecorder recorder(canvas::CanvasSize{200, 200});
  recorder.draw(canvas::SetColor{255, 255, 255, 255});
  recorder.draw(canvas::DrawLine{10, 10, 190, 10, 4});
  recorder.draw(canvas::DrawBox{20, 30, 80, 90});
  recorder.draw(canvas::FillTriangle{100, 100, 180, 100, 140, 180});
  recorder.draw(canvas::DrawLine{0, 0, 10, 10, std::nanf("")});
  PictureNotes notes;
  const Picture picture = drawn(recorder.take(), "shapes", &notes);
  ASSERT_TRUE(picture.readable());
  struct Point {
    const char* where;
    int x, y;
    bool lit;
  };
  const Point points[] = {
      {"on the line", 100, 10, true},           {"the line's edge", 100, 11, true},
      {"past its width", 100, 13, false},       {"the box's left", 20, 60, true},
      {"the box's right", 79, 60, true},        {"the box's top", 50, 30, true},
      {"the box's bottom", 50, 89, true},       {"inside the box", 50, 60, false},
      {"outside the box", 81, 60, false},       {"in the triangle", 140, 120, true},
      {"beside the triangle", 105, 170, false},
  };
  for (const Point& point : points) {
    EXPECT_EQ(picture.lightPixels(point.x, point.y, point.x + 1, point.y + 1), point.lit ? 1 : 0)
        << point.where;
  }
  EXPECT_EQ(notes.sentences(),
            std::vector<std::string>{"the picture leaves out 1 call(s) it cannot draw, the first "
                                     "DrawLine of width nan"});
}

// A sheet of any canvas the scene format takes (up to 16384 square): a tile
// no larger than 960 by 1080 pixels, full size where what was drawn fits,
// scaled down where it does not; the whole canvas where nothing was drawn.
TEST(PngPicture, SheetTilesShowWhatWasDrawnAndFitAnyCanvas) {
  struct Case {
    const char* what;
    canvas::CanvasSize canvas;
    std::vector<canvas::DrawRect> rects;
    int width, height;  // the tile's
  };
  const std::vector<Case> cases = {
      {"a small panel", {1920, 1080}, {{100, 100, 300, 200}}, 232, 132},
      {"two panels apart", {1920, 1080}, {{100, 100, 300, 200}, {500, 600, 600, 700}}, 532, 632},
      {"a narrow panel: the label's least width", {1920, 1080}, {{100, 100, 110, 200}}, 120, 132},
      {"across a wide canvas", {16384, 16384}, {{0, 0, 16384, 100}}, 960, 7},
      {"down a tall canvas", {16384, 16384}, {{0, 0, 100, 16384}}, 120, 1080},
      {"nothing drawn: the whole canvas", {16384, 16384}, {}, 960, 960},
      {"nothing on the canvas: the whole canvas", {400, 300}, {{500, 500, 600, 600}}, 400, 300},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    canvas::FrameRecorder recorder(each.canvas);
    for (const canvas::DrawRect& rect : each.rects) recorder.draw(canvas::DrawRect(rect));
    std::ostringstream png;
    renderSheet({SheetTile{1, recorder.take()}, SheetTile{2, {each.canvas, {}}}}, png);
    const Picture sheet(scratchFile("sheet-tile.png", png.str()));
    ASSERT_TRUE(sheet.readable());
    EXPECT_EQ(sheet.width(), 2 * each.width + 4);
    EXPECT_EQ(sheet.height(), 24 + each.height);
  }
}

// A picture where every call that draws falls outside the canvas says so,
// with how many; one that lands, however little, makes it say nothing.
TEST(PngPicture, SaysWhenNothingDrawnLandsOnTheCanvas) {
  const auto notes = [](std::vector<canvas::CanvasOp> ops) {
    canvas::FrameRecorder recorder(canvas::CanvasSize{400, 300});
    for (canvas::CanvasOp& op : ops) recorder.draw(std::move(op));
    std::ostringstream png;
    return renderPng(recorder.take(), png).sentences();
  };
  EXPECT_EQ(notes({canvas::DrawRect{500, 10, 600, 20}, canvas::SetPosition{-300, 10},
                   canvas::DrawString{"left of it", 1, 1, false, false},
                   canvas::DrawString{"", 1, 1, false, false}}),
            std::vector<std::string>{
                "nothing drawn lands on the canvas: 2 drawing call(s) fell outside it"});
  EXPECT_EQ(notes({canvas::DrawRect{500, 10, 600, 20}, canvas::DrawRect{399, 299, 401, 301}}),
            std::vector<std::string>{});
  EXPECT_EQ(notes({}), std::vector<std::string>{});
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
  const PictureNotes skips = renderPng(frame, png);
  EXPECT_EQ(skips.skipped, 4u);
  EXPECT_EQ(skips.firstSkipped, "DrawString at scale 0 by 1");
  const std::string path = scratchFile("skips.png", png.str());
  const Picture picture(path);
  ASSERT_TRUE(picture.readable());
  EXPECT_EQ(picture.lightPixels(0, 0, 64, 32), 64 * 32);  // the rectangle after them
}

}  // namespace
}  // namespace quillmark::host::test
