#include "host/render/trace_writer.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>

#include "text/json_escape.h"
#include "text/utf8.h"

namespace quillmark::host {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD, as validUtf8 puts it
// No byte of text takes more than this in JSON (\u00xx).
constexpr std::size_t kMostPerByte = text::kLongestJsonEscape;
// The longest float to_chars writes, sign and exponent included, with room.
constexpr std::size_t kFloatScratch = 32;

// Whether any of the 8 bytes in `word` is not plain ASCII that JSON takes as
// it is: a control character, '"', '\\' or a byte from 0x80 on.
bool needsCare(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
  // (x - ones * n) & ~x & highs: whether some byte of x is below n (n <= 0x80).
  const std::uint64_t quote = word ^ (kOnes * '"'), backslash = word ^ (kOnes * '\\');
  return (((word - kOnes * 0x20) | (quote - kOnes) | (backslash - kOnes)) & ~word & kHighs) != 0 ||
         (word & kHighs) != 0;
}

// Writes the start of `bytes` escaped into [out, end), as much as surely
// fits, and drops what it wrote from `bytes`; returns the end of what it
// wrote. Shows the bytes as text::validUtf8 does, characters whole.
char* escapeText(std::string_view& bytes, char* out, const char* end) {
  std::size_t at = 0;
  while (at < bytes.size() && static_cast<std::size_t>(end - out) >= kMostPerByte) {
    // Plain ASCII, the common text, eight bytes at a time.
    if (bytes.size() - at >= 8 && end - out >= 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + at, 8);
      if (!needsCare(word)) {
        std::memcpy(out, &word, 8);
        out += 8;
        at += 8;
        continue;
      }
    } else if (at >= 8 && bytes.size() - at < 8) {
      // The last few bytes, with as many before them as make a word: if all
      // are plain, those before were written as they are, and are again.
      const std::size_t before = 8 - (bytes.size() - at);
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + at - before, 8);
      if (!needsCare(word) && static_cast<std::size_t>(end - out) + before >= 8) {
        std::memcpy(out - before, &word, 8);
        out += 8 - before;
        at = bytes.size();
        continue;
      }
    }
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte < 0x80) {
      ++at;
      const std::string_view escape = text::jsonEscape(byte);
      if (escape.empty()) {
        *out++ = static_cast<char>(byte);
      } else {
        std::memcpy(out, escape.data(), escape.size());
        out += escape.size();
      }
      continue;
    }
    const text::Utf8Character character = text::firstCharacter(bytes.substr(at));
    const std::string_view shown =
        character.wellFormed ? bytes.substr(at, character.length) : kReplacement;
    std::memcpy(out, shown.data(), shown.size());
    out += shown.size();
    at += character.length;
  }
  bytes.remove_prefix(at);
  return out;
}

// Writes `value` as jsonFloat says into at least kFloatScratch bytes.
char* writeFloat(char* out, float value) {
  std::string_view special;
  if (std::isnan(value)) {
    special = "\"NaN\"";
  } else if (std::isinf(value)) {
    special = value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
  } else {
    return std::to_chars(out, out + kFloatScratch, value).ptr;  // room for any float
  }
  std::memcpy(out, special.data(), special.size());
  return out + special.size();
}

}  // namespace

std::string jsonFloat(float value) {
  char text[kFloatScratch];
  return std::string(text, writeFloat(text, value));
}

std::string jsonText(std::string_view bytes) {
  std::string text(2 + kMostPerByte * bytes.size(), '"');
  char* end = escapeText(bytes, text.data() + 1, text.data() + text.size());
  *end++ = '"';
  text.resize(static_cast<std::size_t>(end - text.data()));
  return text;
}

namespace {

template <std::size_t N>
char* put(char* at, const char (&literal)[N]) {
  std::memcpy(at, literal, N - 1);
  return at + N - 1;
}

char* put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// "00" to "99", two digits a number.
constexpr auto kTwoDigits = [] {
  std::array<char, 200> digits{};
  for (std::size_t n = 0; n < 100; ++n) {
    digits[2 * n] = static_cast<char>('0' + n / 10);
    digits[2 * n + 1] = static_cast<char>('0' + n % 10);
  }
  return digits;
}();

template <class Integer>
inline char* putInteger(char* at, Integer value) {
  // Colours and most positions: up to three digits, written here.
  if (value >= 0 && value < 1000) {
    auto small = static_cast<unsigned>(value);
    if (small < 10) {
      *at = static_cast<char>('0' + small);
      return at + 1;
    }
    if (small >= 100) {
      *at++ = static_cast<char>('0' + small / 100);
      small %= 100;
    }
    std::memcpy(at, kTwoDigits.data() + 2 * small, 2);
    return at + 2;
  }
  return std::to_chars(at, at + 24, value).ptr;  // room for any 64-bit integer
}

char* putPoint(char* at, std::int32_t x, std::int32_t y) {
  *at++ = '[';
  at = putInteger(at, x);
  *at++ = ',';
  at = putInteger(at, y);
  *at++ = ']';
  return at;
}

// ["Name", for each op, made once.
template <class Op>
constexpr auto kLineStart = [] {
  constexpr std::string_view name = canvas::OpTraits<Op>::name;
  std::array<char, name.size() + 4> start{};
  start[0] = '[';
  start[1] = '"';
  for (std::size_t i = 0; i < name.size(); ++i) start[2 + i] = name[i];
  start[name.size() + 2] = '"';
  start[name.size() + 3] = ',';
  return start;
}();

}  // namespace

// An op's line: ["Name", then its arguments, ready for the closing "]". One
// overload per op and no generic one, as the picture's Painter, so an op
// added to the list and not here fails to compile.
class TraceWriter::OpLine {
 public:
  OpLine(TraceWriter& writer, char* at) : writer_(&writer), at_(at) {}

  char* operator()(const canvas::SetColor& op) {
    char* at = start(op);
    at = putInteger(at, int{op.red});
    *at++ = ',';
    at = putInteger(at, int{op.green});
    *at++ = ',';
    at = putInteger(at, int{op.blue});
    *at++ = ',';
    return putInteger(at, int{op.opacity});
  }
  char* operator()(const canvas::SetPosition& op) { return putPoint(start(op), op.x, op.y); }
  char* operator()(const canvas::DrawRect& op) {
    char* at = putPoint(start(op), op.x1, op.y1);
    *at++ = ',';
    return putPoint(at, op.x2, op.y2);
  }
  char* operator()(const canvas::DrawString& op) {
    writer_->done(start(op));
    writer_->appendText(op.text);
    char* at = writer_->room(kMostLine);
    *at++ = ',';
    at = writer_->putFloat(at, op.scaleX);
    *at++ = ',';
    at = writer_->putFloat(at, op.scaleY);
    at = op.shadow ? put(at, ",true,") : put(at, ",false,");
    return op.wrap ? put(at, "true") : put(at, "false");
  }
  char* operator()(const canvas::DrawLine& op) {
    char* at = putPoint(start(op), op.x1, op.y1);
    *at++ = ',';
    at = putPoint(at, op.x2, op.y2);
    *at++ = ',';
    return writer_->putFloat(at, op.width);
  }
  char* operator()(const canvas::DrawBox& op) {
    char* at = putPoint(start(op), op.x1, op.y1);
    *at++ = ',';
    return putPoint(at, op.x2, op.y2);
  }
  char* operator()(const canvas::FillTriangle& op) {
    char* at = putPoint(start(op), op.x1, op.y1);
    *at++ = ',';
    at = putPoint(at, op.x2, op.y2);
    *at++ = ',';
    return putPoint(at, op.x3, op.y3);
  }

 private:
  template <class Op>
  char* start(const Op&) const {
    std::memcpy(at_, kLineStart<Op>.data(), kLineStart<Op>.size());
    return at_ + kLineStart<Op>.size();
  }

  TraceWriter* writer_;
  char* at_;  // where the line starts, with room for kMostLine bytes
};

TraceWriter::TraceWriter(std::ostream& out, std::size_t blockSize)
    : out_(out),
      capacity_(std::max<std::size_t>(blockSize, kMostLine)),
      data_(new char[capacity_]) {}

TraceWriter::~TraceWriter() { flush(); }

void TraceWriter::flush() {
  if (size_ == 0) return;
  out_.write(data_.get(), static_cast<std::streamsize>(size_));
  size_ = 0;
}

char* TraceWriter::room(std::size_t bytes) {
  assert(bytes <= capacity_);
  if (capacity_ - size_ < bytes) flush();
  return data_.get() + size_;
}

void TraceWriter::appendText(std::string_view bytes) {
  // Most texts are short plain ASCII: checked a word at a time (the last
  // word taking in bytes already checked) and copied whole.
  if (bytes.size() >= 8 && bytes.size() + 2 <= capacity_ - size_) {
    std::uint64_t word;
    std::size_t at = 0;
    bool plain = true;
    for (; plain && at + 8 <= bytes.size(); at += 8) {
      std::memcpy(&word, bytes.data() + at, 8);
      plain = !needsCare(word);
    }
    if (plain && at < bytes.size()) {
      std::memcpy(&word, bytes.data() + bytes.size() - 8, 8);
      plain = !needsCare(word);
    }
    if (plain) {
      char* out = data_.get() + size_;
      *out++ = '"';
      std::memcpy(out, bytes.data(), bytes.size());
      out += bytes.size();
      *out++ = '"';
      done(out);
      return;
    }
  }
  *room(1) = '"';
  ++size_;
  while (!bytes.empty()) done(escapeText(bytes, room(kMostPerByte), data_.get() + capacity_));
  *room(1) = '"';
  ++size_;
}

char* TraceWriter::putFloat(char* at, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  FloatText& known = floats_[(bits * 0x9E3779B1u) >> 28];
  if (known.length == 0 || known.bits != bits) {
    known.bits = bits;
    known.length = static_cast<std::uint8_t>(writeFloat(known.text, value) - known.text);
    assert(known.length <= kMostFloat);
  }
  std::memcpy(at, known.text, kMostFloat);
  return at + known.length;
}

void TraceWriter::writeFrame(std::uint64_t frameNumber, const canvas::RecordedFrame& frame,
                             bool withCalls) {
  char* at = room(kMostLine);
  at = put(at, "[\"Frame\",");
  at = putInteger(at, frameNumber);
  done(put(at, "]\n"));
  for (const canvas::FrameEntry& entry : frame.entries) {
    at = room(kMostLine);
    if (const auto* op = std::get_if<canvas::CanvasOp>(&entry)) {
      done(put(std::visit(OpLine(*this, at), *op), "]\n"));
    } else if (withCalls) {
      const auto& call = std::get<canvas::QueryCall>(entry);
      at = put(at, "[\"Call\",\"");
      at = put(at, pluginsdk::host::operationName(call.operation));
      done(put(at, "\"]\n"));
    }
  }
}

void writeTraceFrame(std::ostream& out, std::uint64_t frameNumber,
                     const canvas::RecordedFrame& frame, bool withCalls) {
  TraceWriter writer(out);
  writer.writeFrame(frameNumber, frame, withCalls);
}

}  // namespace quillmark::host
