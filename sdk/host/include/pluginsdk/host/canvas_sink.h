// What a host implements to receive a plugin's draw calls.
#pragma once

#include "pluginsdk/host/canvas_ops.h"

namespace pluginsdk::host {

// A CanvasWrapper made around a sink hands it every draw call as its op, in
// order, with the plugin's arguments unchanged. One entry point for every
// op, so that a sink that records, counts or drops them is one function.
class CanvasSink {
 public:
  // The op is the sink's to take from: a recorder keeps the text without
  // copying it.
  virtual void draw(CanvasOp&& op) = 0;

 protected:
  ~CanvasSink() = default;
};

}  // namespace pluginsdk::host
