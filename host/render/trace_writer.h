// The draw trace: one JSON array per line, ["Frame",K] before each frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "canvas/recorded_frame.h"

namespace quillmark::host {

// The shortest text that reads back to exactly this float; non-finite values
// (which JSON lacks) as the strings "Infinity", "-Infinity" and "NaN".
std::string jsonFloat(float value);

// A JSON string of `bytes`, shown as text::validUtf8 shows them.
std::string jsonText(std::string_view bytes);

// Writes frames into a buffer of its own and hands the stream whole blocks of
// it, so that a frame costs about what the plugin took to draw it. The stream
// keeps the state of every write, as ever: check it after flush().
class TraceWriter {
 public:
  static constexpr std::size_t kBlockSize = 64 * 1024;

  // `blockSize` is for tests that cross it; below the longest line's room
  // (kMostLine) it is taken as that.
  explicit TraceWriter(std::ostream& out, std::size_t blockSize = kBlockSize);
  // Flushes, so that an ending run loses nothing it wrote.
  ~TraceWriter();
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  // ["Frame",K] and one line per entry; queries only when `withCalls`.
  void writeFrame(std::uint64_t frameNumber, const canvas::RecordedFrame& frame, bool withCalls);
  // Hands the stream all that is buffered.
  void flush();

 private:
  // Writes an op's line, one overload per op (trace_writer.cpp).
  class OpLine;

  // No line but a text's takes more than this, nor a float's text.
  static constexpr std::size_t kMostLine = 128;
  static constexpr std::size_t kMostFloat = 16;

  // Where `bytes` more (at most the block size) can be written, flushing
  // first if they would not fit; written ones are counted by done().
  char* room(std::size_t bytes);
  void done(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
  // Text in quotes, escaped; may flush on the way.
  void appendText(std::string_view bytes);
  // `value` as jsonFloat writes it, into kMostFloat bytes.
  char* putFloat(char* at, float value);

  std::ostream& out_;
  std::size_t capacity_;
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  // Recent floats' text by bit pattern: a trace repeats its few scales, and
  // the shortest form costs hundreds of instructions to find.
  struct FloatText {
    std::uint32_t bits = 0;
    std::uint8_t length = 0;  // 0: none yet
    char text[32];            // room to write any float's text into
  };
  FloatText floats_[16] = {};
};

// One frame as TraceWriter writes it, flushed.
void writeTraceFrame(std::ostream& out, std::uint64_t frameNumber,
                     const canvas::RecordedFrame& frame, bool withCalls);

}  // namespace quillmark::host
