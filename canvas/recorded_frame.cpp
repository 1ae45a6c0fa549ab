#include "canvas/recorded_frame.h"

#include <utility>

namespace quillmark::canvas {

std::vector<CanvasOp> RecordedFrame::canvasOps() const {
  std::vector<CanvasOp> ops;
  for (const FrameEntry& entry : entries) {
    if (const auto* op = std::get_if<CanvasOp>(&entry)) ops.push_back(*op);
  }
  return ops;
}

FrameRecorder::FrameRecorder(CanvasSize canvas, pluginsdk::host::CallObserver* next,
                             RecordedFrame reused)
    : frame_(std::move(reused)), next_(next) {
  frame_.canvas = canvas;
  frame_.entries.clear();
}

void FrameRecorder::onCall(pluginsdk::host::Operation operation) {
  // Canvas calls arrive again, with their arguments, through the sink.
  if (!pluginsdk::host::isDrawOperation(operation))
    frame_.entries.emplace_back(QueryCall{operation});
  if (next_ != nullptr) next_->onCall(operation);
}

void FrameRecorder::SetColor(unsigned char red, unsigned char green, unsigned char blue,
                             unsigned char opacity) {
  frame_.entries.emplace_back(canvas::SetColor{red, green, blue, opacity});
}

void FrameRecorder::SetPosition(Vector2 position) {
  frame_.entries.emplace_back(canvas::SetPosition{position.X, position.Y});
}

void FrameRecorder::DrawRect(Vector2 topLeft, Vector2 bottomRight) {
  frame_.entries.emplace_back(canvas::DrawRect{topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y});
}

void FrameRecorder::DrawString(std::string text, float scaleX, float scaleY, bool shadow,
                               bool wrap) {
  frame_.entries.emplace_back(canvas::DrawString{std::move(text), scaleX, scaleY, shadow, wrap});
}

}  // namespace quillmark::canvas
