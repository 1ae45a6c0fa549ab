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
#include "host/render/text_layout.h"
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
  EXPECT_EQ(run.err, "quillmark-host: " + path +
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
  EXPECT_EQ(run.err, "quillmark-host: " + path +
                         ": the sheet shows the first 16 frames where the drawing changed; it "
                         "also changed in frame(s) 17, 18, 19, 20\n");
  const Picture sheet(path);
  ASSERT_TRUE(sheet.readable());
  EXPECT_EQ(sheet.width(), 4 * (271 + 4) - 4);
  EXPECT_EQ(sheet.height(), 4 * (24 + 207 + 4) - 4);
}

// The picture of a recorded frame, through a file as `run` writes it.
Picture drawn(const canvas::RecordedFrame& frame, const std::string& name,
              PictureNotes* notes = nullptr) {
  std::ostringstream png;
  const PictureNotes made = renderPng(frame, png);
  if (notes) *notes = made;
  return Picture(scratchFile(name + ".png", png.str()));
}

// A name in each script a player's may be in, a row each.
struct Name {
  const char* script;
  const char* text;
};
constexpr Name kNames[] = {
    {"Latin with diacritics", "Zoë Ångström-Łukasiewicz"},
    {"Cyrillic", "Дмитрий Шостакович"},
    {"Greek", "Αλέξανδρος Παπαδόπουλος"},
    {"CJK", "山田太郎 やまだ タロウ"},
    {"Hangul", "김민준"},
    {"Arabic", "مُحَمَّد"},
    {"Hebrew", "דָּוִד"},
    {"Devanagari", "अर्जुन देवनागरी"},
    {"Thai", "สมชาย"},
};

// Every name is drawn by a font the picture has (no note), and shows.
TEST(PngPicture, DrawsANameInEveryScriptWithAFontThatHasIt) {
  constexpr int kRow = 30;
  canvas::FrameRecorder recorder(canvas::CanvasSize{320, kRow * 9 + 20});
  recorder.draw(canvas::SetColor{0, 0, 0, 120});
  recorder.draw(canvas::DrawRect{5, 5, 315, kRow * 9 + 15});
  recorder.draw(canvas::SetColor{225, 225, 225, 255});
  for (int row = 0; row < 9; ++row) {
    recorder.draw(canvas::SetPosition{15, 10 + kRow * row});
    recorder.draw(canvas::DrawString{kNames[row].text, 1, 1, true, false});
  }
  PictureNotes notes;
  const Picture picture = drawn(recorder.take(), "names-in-nine-scripts", &notes);
  EXPECT_EQ(notes.sentences(), std::vector<std::string>{});
  ASSERT_TRUE(picture.readable());
  for (int row = 0; row < 9; ++row) {
    EXPECT_GT(picture.lightPixels(15, 10 + kRow * row, 315, 10 + kRow * (row + 1)), 20)
        << kNames[row].script << " shows nothing";
  }
  TextLayout layout;
  for (const Name& name : kNames) {
    layout.layOut(name.text);
    EXPECT_EQ(layout.missing(), std::vector<char32_t>{}) << name.script;
  }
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

// Right-to-left scripts read from the right: of two texts that differ only
// in their first letter, the pictures differ at the right end.
TEST(PngPicture, DrawsRightToLeftScriptsFromTheRight) {
  struct Case {
    const char* script;
    const char* text;
    const char* firstLetterChanged;
    bool fromTheRight;
  };
  const Case cases[] = {
      {"Latin digits", "10000000", "00000000", false},
      {"Hebrew", "אבבבבבבב", "בבבבבבבב", true},
      {"Arabic", "تببببببب", "بببببببب", true},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.script);
    const auto picture = [&](const char* text, const std::string& name) {
      canvas::FrameRecorder recorder(canvas::CanvasSize{200, 30});
      recorder.draw(canvas::DrawString{text, 1, 1, false, false});
      return drawn(recorder.take(), std::string("order-") + each.script + name);
    };
    const Picture first = picture(each.text, "-first");
    const Picture other = picture(each.firstLetterChanged, "-other");
    ASSERT_TRUE(first.readable() && other.readable());
    int left = 200, right = -1, textRight = -1;
    for (int x = 0; x < 200; ++x) {
      for (int y = 0; y < 30; ++y) {
        if (first.lightPixels(x, y, x + 1, y + 1) > 0) textRight = std::max(textRight, x);
        const Rgb a = first.at(x, y), b = other.at(x, y);
        if (a.red != b.red || a.green != b.green || a.blue != b.blue) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    }
    ASSERT_GE(right, 0) << "the two texts draw alike";
    if (each.fromTheRight) {
      EXPECT_GT(left, textRight / 2) << "changed from x " << left << " to " << right;
    } else {
      EXPECT_LT(right, textRight / 2) << "changed from x " << left << " to " << right;
    }
  }
}

// Text measured as CanvasWrapper::MeasureString answers in a session fits
// the box it measures in the picture, in every script and at several
// scales: nothing light outside it, something inside.
TEST(PngPicture, TextStaysInsideTheSizeItMeasures) {
  const std::unique_ptr<pluginsdk::host::TextMeasure> measure = pictureTextMeasure();
  ASSERT_NE(measure, nullptr);
  for (const float scale : {0.5f, 1.0f, 2.0f}) {
    for (const Name& name : kNames) {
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
    }
  }
  EXPECT_EQ(measure->measure("x", 0, 1).X, 0);
  const Vector2 twice = measure->measure("Player Settings: Ada", 2, 2);
  const Vector2 once = measure->measure("Player Settings: Ada", 1, 1);
  EXPECT_NEAR(twice.X, 2 * once.X, 2);
  EXPECT_NEAR(twice.Y, 2 * once.Y, 2);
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

// Arabic letters join: a word of three is narrower than the letter alone
// three times, as the joined forms are narrower than the isolated one.
TEST(PngPicture, JoinsArabicLetters) {
  TextLayout layout;
  const double alone = layout.layOut("ب").width;
  const double word = layout.layOut("ببب").width;
  EXPECT_LT(word, 3 * alone * 0.8);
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
