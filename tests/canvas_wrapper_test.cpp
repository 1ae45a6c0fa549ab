// CanvasWrapper's shapes, which reach the host's sink as their ops and print
// as they were called; and what its queries answer: the canvas size the host
// set, text measured by the host's measure or, without one, the SDK's
// estimate; each logged as a query and drawing nothing; from another thread,
// 0 by 0 and named as misuse.

#include "pluginsdk/canvas_wrapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "canvas/recorded_frame.h"
#include "pluginsdk/host/world.h"

namespace quillmark::test {
namespace {

using pluginsdk::host::Operation;
using pluginsdk::host::world;

struct Size {
  int width, height;
  bool operator==(const Size&) const = default;
  friend void PrintTo(const Size& size, std::ostream* out) {
    *out << size.width << " by " << size.height;
  }
};
Size sizeOf(Vector2 vector) { return {vector.X, vector.Y}; }

// Answers the length of the text and the scales' tenths, to show it is asked.
class CountingMeasure final : public pluginsdk::host::TextMeasure {
 public:
  Vector2 measure(std::string_view text, float scaleX, float scaleY) override {
    return {static_cast<std::int32_t>(text.size()),
            static_cast<std::int32_t>(10 * scaleX + 100 * scaleY)};
  }
};

TEST(CanvasShapes, ReachTheSinkAsTheirOpsAndPrintAsCalled) {
  world().reset();
  canvas::FrameRecorder recorder;
  CanvasWrapper canvas(recorder);
  canvas.DrawLine({1, 2}, {-3, 4}, 2.5f);
  canvas.DrawBox({5, 6}, {7, 8});
  canvas.FillTriangle({9, 10}, {11, -12}, {13, 14});
  const std::vector<canvas::CanvasOp> ops = recorder.ops();
  EXPECT_EQ(ops, (std::vector<canvas::CanvasOp>{canvas::DrawLine{1, 2, -3, 4, 2.5f},
                                                canvas::DrawBox{5, 6, 7, 8},
                                                canvas::FillTriangle{9, 10, 11, -12, 13, 14}}));
  std::vector<std::string> printed;
  for (const canvas::CanvasOp& op : ops) {
    std::ostringstream line;
    line << op;
    printed.push_back(line.str());
  }
  EXPECT_EQ(printed, (std::vector<std::string>{"DrawLine(1, 2, -3, 4, 2.5)", "DrawBox(5, 6, 7, 8)",
                                               "FillTriangle(9, 10, 11, -12, 13, 14)"}));
  EXPECT_EQ(world().calls(), (std::vector<Operation>{Operation::DrawLine, Operation::DrawBox,
                                                     Operation::FillTriangle}));
}

TEST(CanvasQueries, AnswerTheHostsCanvasAndMeasure) {
  world().reset();
  world().canvasSize = {1280, 720};
  canvas::FrameRecorder recorder;
  const CanvasWrapper canvas(recorder);
  EXPECT_EQ(sizeOf(canvas.GetSize()), (Size{1280, 720}));

  // The SDK's estimate: 9 units a character wide, 18 high, times the scales.
  struct Case {
    const char* text;
    float scaleX, scaleY;
    Size size;
  };
  const Case estimates[] = {
      {"Ada", 1, 1, {27, 18}},      {"山田", 2, 0.5f, {36, 9}}, {"Ada", -1, 1, {27, 18}},
      {"", 1, 1, {0, 0}},           {"Ada", 0, 1, {0, 0}},      {"Ada", 1, NAN, {0, 0}},
      {"Ada", INFINITY, 1, {0, 0}},
  };
  for (const Case& each : estimates) {
    EXPECT_EQ(sizeOf(canvas.MeasureString(each.text, each.scaleX, each.scaleY)), each.size)
        << each.text << " at " << each.scaleX << " by " << each.scaleY;
  }
  CountingMeasure measure;
  world().setTextMeasure(&measure);
  EXPECT_EQ(sizeOf(canvas.MeasureString("Ada", 0.5f, 2)), (Size{3, 205}));

  std::vector<Operation> expected = {Operation::GetSize};
  expected.insert(expected.end(), std::size(estimates) + 1, Operation::MeasureString);
  EXPECT_EQ(world().calls(), expected);
  EXPECT_TRUE(recorder.ops().empty());
  world().reset();
  EXPECT_EQ(world().textMeasure(), nullptr);
}

TEST(CanvasQueries, FromAnotherThreadAnswerNothingAndAreMisuse) {
  world().reset();
  world().canvasSize = {1280, 720};
  world().callPluginOnThisThread();
  canvas::FrameRecorder recorder;
  const CanvasWrapper canvas(recorder);
  const std::uint64_t misusesBefore = world().misuses();
  Size size{-1, -1}, measured{-1, -1};
  std::thread([&] {
    size = sizeOf(canvas.GetSize());
    measured = sizeOf(canvas.MeasureString("Ada", 1, 1));
  }).join();
  EXPECT_EQ(size, (Size{0, 0}));
  EXPECT_EQ(measured, (Size{0, 0}));
  EXPECT_EQ(world().misuses(), misusesBefore + 2);
  EXPECT_TRUE(world().calls().empty());
}

}  // namespace
}  // namespace quillmark::test
