// Trace text: numbers that read back exactly, strings that stay valid JSON;
// the writer's blocks and the writes that fail.

#include "host/render/trace_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <streambuf>
#include <vector>

#include "text/utf8.h"

namespace quillmark::host {
namespace {

TEST(TraceWriter, FloatsReadBackToTheSameValue) {
  using limits = std::numeric_limits<float>;
  for (float value : {1.0f, 0.5f, 4.7f, 1.2f, -3.0f, 0.1f, -0.0f, limits::max(), limits::min(),
                      limits::denorm_min(), 16777217.0f, 1e-7f}) {
    const std::string text = jsonFloat(value);
    const float back = std::strtof(text.c_str(), nullptr);
    EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0) << text;
    EXPECT_TRUE(nlohmann::json::parse(text).is_number()) << text;
  }
  EXPECT_EQ(jsonFloat(1.0f), "1");
  EXPECT_EQ(jsonFloat(4.7f), "4.7");
  EXPECT_EQ(jsonFloat(std::numeric_limits<float>::infinity()), "\"Infinity\"");
  EXPECT_EQ(jsonFloat(-std::numeric_limits<float>::infinity()), "\"-Infinity\"");
  EXPECT_EQ(jsonFloat(std::numeric_limits<float>::quiet_NaN()), "\"NaN\"");
}

TEST(TraceWriter, TextStaysValidJson) {
  struct Case {
    std::string bytes;
    std::string json;
  };
  const Case cases[] = {
      {"Ada", "\"Ada\""},
      {"Zoë 日本", "\"Zoë 日本\""},
      {"\"q\" \\ \n", "\"\\\"q\\\" \\\\ \\n\""},
      {std::string("a\0b", 3), "\"a\\u0000b\""},
      {"bad \xff end", "\"bad \xEF\xBF\xBD end\""},  // U+FFFD for the stray byte
      {"cut \xc3", "\"cut \xEF\xBF\xBD\""},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(jsonText(each.bytes), each.json);
    EXPECT_TRUE(nlohmann::json::accept(jsonText(each.bytes)));
  }
}

TEST(TraceWriter, EachEntryIsOneLineInOrder) {
  canvas::RecordedFrame frame;
  frame.entries = {canvas::QueryCall{pluginsdk::host::Operation::GetCar},
                   canvas::CanvasOp{canvas::SetColor{1, 2, 3, 4}},
                   canvas::CanvasOp{canvas::DrawRect{5, 6, -7, 8}},
                   canvas::CanvasOp{canvas::SetPosition{9, 10}},
                   canvas::CanvasOp{canvas::DrawString{"x", 2.5f, 1, false, true}},
                   canvas::QueryCall{pluginsdk::host::Operation::MeasureString},
                   canvas::CanvasOp{canvas::DrawLine{1, -2, 300, 4000, 1.5f}},
                   canvas::CanvasOp{canvas::DrawBox{-1, 2, 3, 4}},
                   canvas::CanvasOp{canvas::FillTriangle{1, 2, 3, 4, 5, -6}}};
  std::ostringstream withCalls;
  writeTraceFrame(withCalls, 4, frame, true);
  EXPECT_EQ(withCalls.str(),
            "[\"Frame\",4]\n"
            "[\"Call\",\"PriWrapper::GetCar\"]\n"
            "[\"SetColor\",1,2,3,4]\n"
            "[\"DrawRect\",[5,6],[-7,8]]\n"
            "[\"SetPosition\",[9,10]]\n"
            "[\"DrawString\",\"x\",2.5,1,false,true]\n"
            "[\"Call\",\"CanvasWrapper::MeasureString\"]\n"
            "[\"DrawLine\",[1,-2],[300,4000],1.5]\n"
            "[\"DrawBox\",[-1,2],[3,4]]\n"
            "[\"FillTriangle\",[1,2],[3,4],[5,-6]]\n");
  std::ostringstream withoutCalls;
  writeTraceFrame(withoutCalls, 0, frame, false);
  EXPECT_EQ(withoutCalls.str().find("Call"), std::string::npos);
}

// What the trace writer wrote for a frame of one DrawString of `text`, with
// blocks of `blockSize`.
std::string drawStringLine(const std::string& text,
                           std::size_t blockSize = TraceWriter::kBlockSize) {
  canvas::RecordedFrame frame;
  frame.entries = {canvas::CanvasOp{canvas::DrawString{text, 1, 1, false, false}}};
  std::ostringstream out;
  {
    TraceWriter writer(out, blockSize);
    writer.writeFrame(0, frame, false);
  }
  return out.str();
}

// The line as the writer wrote it before it escaped text itself: nlohmann's
// escaping of the text made valid UTF-8.
std::string expectedDrawStringLine(const std::string& text) {
  return "[\"Frame\",0]\n[\"DrawString\"," + nlohmann::json(text::validUtf8(text)).dump() +
         ",1,1,false,false]\n";
}

TEST(TraceWriter, EscapesEveryAsciiByteAsJsonDoesWhereverItStands) {
  // Alone, at each place of a word and in a last word that overlaps the one
  // before: the writer checks plain text eight bytes at a time.
  for (int byte = 0; byte < 0x80; ++byte) {
    EXPECT_EQ(jsonText(std::string(1, static_cast<char>(byte))),
              nlohmann::json(std::string(1, static_cast<char>(byte))).dump())
        << byte;
    for (std::size_t at = 0; at < 19; ++at) {
      std::string text(19, 'a');
      text[at] = static_cast<char>(byte);
      EXPECT_EQ(drawStringLine(text), expectedDrawStringLine(text)) << byte << " at " << at;
      EXPECT_EQ(jsonText(text), nlohmann::json(text).dump()) << byte << " at " << at;
    }
  }
}

TEST(TraceWriter, ShowsAnyBytesAsValidUtf8Shows) {
  std::mt19937 random(20261213);
  // Bytes that make well-formed, cut-short and stray sequences often.
  const unsigned char pieces[] = {'a',  '"',  '\\', '\n', 0x01, 0x7F, 0x80, 0xBF, 0xC2,
                                  0xC3, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF, 0xA0};
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 40, ' ');
    for (char& c : text) c = static_cast<char>(pieces[random() % sizeof pieces]);
    ASSERT_EQ(drawStringLine(text), expectedDrawStringLine(text)) << ::testing::PrintToString(text);
    ASSERT_EQ(jsonText(text), nlohmann::json(text::validUtf8(text)).dump())
        << ::testing::PrintToString(text);
  }
}

// Takes every write whole and remembers the size of each.
class CountingBuffer : public std::stringbuf {
 public:
  std::vector<std::streamsize> writes;

 protected:
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    writes.push_back(count);
    return std::stringbuf::xsputn(bytes, count);
  }
};

TEST(TraceWriter, TextLongerThanTheBlockArrivesWholeInBlocks) {
  // Escapes, characters of every length and bad bytes, cut by block ends
  // wherever they fall.
  std::string text;
  for (int i = 0; text.size() < 5000; ++i)
    text += "plain words \"q\" \\ \n\t\x01 Zo\xC3\xAB \xE6\x97\xA5 \xF0\x9F\x98\x80 bad\xFF\xC3 " +
            std::to_string(i);
  for (std::size_t block :
       {std::size_t{128}, std::size_t{129}, std::size_t{200}, std::size_t{4096}}) {
    canvas::RecordedFrame frame;
    frame.entries = {canvas::CanvasOp{canvas::SetPosition{1, 2}},
                     canvas::CanvasOp{canvas::DrawString{text, 2.5f, 1, true, false}},
                     canvas::CanvasOp{canvas::SetColor{1, 2, 3, 4}}};
    CountingBuffer buffer;
    std::ostream out(&buffer);
    TraceWriter writer(out, block);
    writer.writeFrame(7, frame, false);
    writer.writeFrame(8, frame, false);
    writer.flush();
    const std::string line = "[\"SetPosition\",[1,2]]\n[\"DrawString\"," +
                             nlohmann::json(text::validUtf8(text)).dump() +
                             ",2.5,1,true,false]\n[\"SetColor\",1,2,3,4]\n";
    EXPECT_EQ(buffer.str(), "[\"Frame\",7]\n" + line + "[\"Frame\",8]\n" + line) << block;
    EXPECT_GT(buffer.writes.size(), 2 * text.size() / block) << block;
    for (const std::streamsize size : buffer.writes)
      EXPECT_LE(size, static_cast<std::streamsize>(block));
  }
}

// Takes the first `room` bytes and then refuses every write, as a full disk does.
class FullBuffer : public std::streambuf {
 public:
  explicit FullBuffer(std::streamsize room) : room_(room) {}
  std::streamsize taken = 0;

 protected:
  std::streamsize xsputn(const char*, std::streamsize count) override {
    const std::streamsize took = std::min(count, room_ - taken);
    taken += took;
    return took;
  }
  int_type overflow(int_type) override { return traits_type::eof(); }

 private:
  std::streamsize room_;
};

TEST(TraceWriter, AFailedWriteStaysInTheStream) {
  canvas::RecordedFrame frame;
  frame.entries = {canvas::CanvasOp{canvas::DrawString{"some text to write", 1, 1, false, false}}};
  {
    FullBuffer full(100);
    std::ostream out(&full);
    TraceWriter writer(out, 128);
    for (std::uint64_t k = 0; k < 20; ++k) writer.writeFrame(k, frame, false);
    writer.flush();
    EXPECT_TRUE(out.bad());
    EXPECT_EQ(full.taken, 100);
  }
  {
    // What is still buffered when the writer goes reaches the stream too.
    FullBuffer full(10);
    std::ostream out(&full);
    { TraceWriter(out).writeFrame(0, frame, false); }
    EXPECT_TRUE(out.bad());
  }
  {
    FullBuffer roomy(1 << 20);
    std::ostream out(&roomy);
    writeTraceFrame(out, 0, frame, false);
    EXPECT_TRUE(out.good());
    EXPECT_EQ(roomy.taken,
              static_cast<std::streamsize>(drawStringLine("some text to write").size()));
  }
}

TEST(TraceWriter, FloatsOfManyValuesKeepTheirOwnText) {
  // The writer remembers recent floats' text: values that share a slot, and
  // the zeros, must each still read as themselves.
  canvas::RecordedFrame frame;
  std::string expected = "[\"Frame\",0]\n";
  std::mt19937 random(7);
  for (int i = 0; i < 500; ++i) {
    float value;
    const std::uint32_t bits = i < 4 ? std::uint32_t{0x80000000u} * (i % 2) : random();
    std::memcpy(&value, &bits, sizeof value);
    const float scale = i % 3 == 0 ? 1.0f : static_cast<float>(i % 7) * 0.5f;
    frame.entries.push_back(canvas::CanvasOp{canvas::DrawString{"t", value, scale, false, true}});
    expected +=
        "[\"DrawString\",\"t\"," + jsonFloat(value) + "," + jsonFloat(scale) + ",false,true]\n";
  }
  std::ostringstream out;
  writeTraceFrame(out, 0, frame, false);
  EXPECT_EQ(out.str(), expected);
}

}  // namespace
}  // namespace quillmark::host
