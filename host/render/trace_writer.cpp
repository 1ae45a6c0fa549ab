#include "host/render/trace_writer.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "canvas/shown_text.h"

namespace quillmark::host {

std::string jsonFloat(float value) {
  if (std::isnan(value)) return "\"NaN\"";
  if (std::isinf(value)) return value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  (void)error;  // 32 bytes hold any float's shortest form
  return std::string(text, end);
}

std::string jsonText(std::string_view bytes) {
  return nlohmann::json(canvas::validUtf8(bytes)).dump();
}

namespace {

std::string point(std::int32_t x, std::int32_t y) {
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) of string
  // concatenation here at -O3.
  std::string text = "[";
  text += std::to_string(x);
  text += ',';
  text += std::to_string(y);
  text += ']';
  return text;
}

const char* boolean(bool value) { return value ? "true" : "false"; }

// Each op's arguments after its name; the line around them is the same for all.
struct OpArguments {
  std::ostream& out;
  void operator()(const canvas::SetColor& op) const {
    out << int{op.red} << ',' << int{op.green} << ',' << int{op.blue} << ',' << int{op.opacity};
  }
  void operator()(const canvas::SetPosition& op) const { out << point(op.x, op.y); }
  void operator()(const canvas::DrawRect& op) const {
    out << point(op.x1, op.y1) << ',' << point(op.x2, op.y2);
  }
  void operator()(const canvas::DrawString& op) const {
    out << jsonText(op.text) << ',' << jsonFloat(op.scaleX) << ',' << jsonFloat(op.scaleY) << ','
        << boolean(op.shadow) << ',' << boolean(op.wrap);
  }
};

}  // namespace

void writeTraceFrame(std::ostream& out, std::uint64_t frameNumber,
                     const canvas::RecordedFrame& frame, bool withCalls) {
  out << "[\"Frame\"," << frameNumber << "]\n";
  for (const canvas::FrameEntry& entry : frame.entries) {
    if (const auto* op = std::get_if<canvas::CanvasOp>(&entry)) {
      out << "[\"" << canvas::opName(*op) << "\",";
      std::visit(OpArguments{out}, *op);
      out << "]\n";
    } else if (withCalls) {
      const auto& call = std::get<canvas::QueryCall>(entry);
      out << "[\"Call\",\"" << pluginsdk::host::operationName(call.operation) << "\"]\n";
    }
  }
}

}  // namespace quillmark::host
