/*
 * Fills a RecordedFrame as the plugin calls. Draws arrive through draw, queries through onCall,
 * and add appends each one in call order.
 */
#include "canvas/recorded_frame.h"

#include <new>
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
  // clear empties the reused vector but keeps its capacity, so its storage serves this frame.
  frame_.entries.clear();
}

template <typename Entry>
void FrameRecorder::add(Entry&& entry) {
  try {
    frame_.entries.emplace_back(std::forward<Entry>(entry));
  } catch (const std::bad_alloc&) {
    // The flag is set before rethrowing, so the host can see the failure even if the plugin
    // swallows the exception.
    outOfMemory_ = true;
    throw;
  }
}

void FrameRecorder::onCall(pluginsdk::host::Operation operation) {
  // Canvas calls arrive again, with their arguments, through the sink.
  if (!pluginsdk::host::isDrawOperation(operation)) add(QueryCall{operation});
  // The next observer is told only after the entry is stored.
  if (next_ != nullptr) next_->onCall(operation);
}

void FrameRecorder::draw(CanvasOp&& op) { add(std::move(op)); }

}  // namespace quillmark::canvas
