// One frame as the plugin made it: its canvas calls and, in their places,
// the SDK queries it asked, on a canvas of a given size. The backends (trace
// writer, picture) each play back this one record.
#pragma once

#include <cstddef>
#include <variant>
#include <vector>

#include "canvas/canvas_size.h"
#include "canvas/op_names.h"
#include "pluginsdk/host/call_observer.h"
#include "pluginsdk/host/canvas_sink.h"

namespace quillmark::canvas {

struct QueryCall {
  pluginsdk::host::Operation operation;  // a query of the game, never a draw
  bool operator==(const QueryCall&) const = default;
};

using FrameEntry = std::variant<CanvasOp, QueryCall>;

struct RecordedFrame {
  CanvasSize canvas;
  std::vector<FrameEntry> entries;  // in the order the plugin made the calls

  // The canvas calls alone, in order.
  std::vector<CanvasOp> canvasOps() const;
};

// Records a frame as it is drawn, every call once, straight into the frame:
// as the canvas sink each canvas call, and, when also installed as the
// world's call observer, each query in its place. `next`, when given, is told
// of every call after it is recorded, so a host can still change the scene
// between two calls.
class FrameRecorder final : public pluginsdk::host::CanvasSink,
                            public pluginsdk::host::CallObserver {
 public:
  // `reused` gives its storage, emptied: a host that hands each frame back
  // for the next records frame after frame without allocating room again.
  explicit FrameRecorder(CanvasSize canvas = {}, pluginsdk::host::CallObserver* next = nullptr,
                         RecordedFrame reused = {});

  const RecordedFrame& frame() const noexcept { return frame_; }
  RecordedFrame take() { return std::move(frame_); }
  // The canvas calls recorded so far.
  std::vector<CanvasOp> ops() const { return frame_.canvasOps(); }
  // Room for this many entries, so that recording them allocates nothing.
  void reserve(std::size_t entries) { frame_.entries.reserve(entries); }

  // Whether recording a call failed for want of memory: the frame is not
  // whole, and the failure is the host's own, whatever the plugin made of
  // the exception it was passed as.
  bool outOfMemory() const noexcept { return outOfMemory_; }

  void onCall(pluginsdk::host::Operation operation) override;

  // Keeps the op as the frame's next entry.
  void draw(CanvasOp&& op) override;

 private:
  template <typename Entry>
  void add(Entry&& entry);

  RecordedFrame frame_;
  pluginsdk::host::CallObserver* next_;
  bool outOfMemory_ = false;
};

}  // namespace quillmark::canvas
