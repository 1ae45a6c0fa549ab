// The canvas: each draw call is made into its op, logged, then handed to the
// host's sink.

#include "pluginsdk/canvas_wrapper.h"

#include <utility>

#include "pluginsdk/host/canvas_sink.h"
#include "pluginsdk/host/operations.h"
#include "pluginsdk/host/world.h"

namespace host = pluginsdk::host;

namespace {

// Every draw call's one path: counted as the SDK operation its op is, then
// handed on.
template <class Op>
void push(host::CanvasSink& sink, Op&& op) {
  host::world().enter(host::operationOf(op));
  sink.draw(host::CanvasOp(std::forward<Op>(op)));
}

}  // namespace

void CanvasWrapper::SetColor(unsigned char red, unsigned char green, unsigned char blue,
                             unsigned char opacity) {
  push(*sink_, host::SetColor{red, green, blue, opacity});
}

void CanvasWrapper::SetPosition(Vector2 position) {
  push(*sink_, host::SetPosition{position.X, position.Y});
}

void CanvasWrapper::DrawRect(Vector2 topLeft, Vector2 bottomRight) {
  push(*sink_, host::DrawRect{topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y});
}

void CanvasWrapper::DrawString(std::string text, float scaleX, float scaleY, bool shadow,
                               bool wrap) {
  push(*sink_, host::DrawString{std::move(text), scaleX, scaleY, shadow, wrap});
}
