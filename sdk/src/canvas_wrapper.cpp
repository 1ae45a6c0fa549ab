// The canvas: each draw call is made into its op, logged, then handed to the
// host's sink; one from a thread the host does not call the plugin on is
// named as misuse and draws nothing.

#include "pluginsdk/canvas_wrapper.h"

#include <utility>

#include "pluginsdk/host/canvas_sink.h"
#include "pluginsdk/host/operations.h"
#include "pluginsdk/host/world.h"
#include "sdk/src/misuse_check.h"

namespace host = pluginsdk::host;

namespace {

// Every draw call's one path: counted as the SDK operation its op is, then
// handed on. `caller` is the plugin's code, taken by the draw call itself.
template <class Op>
void push(const CanvasWrapper& canvas, host::CanvasSink& sink, const void* caller, Op&& op) {
  if (!host::world().enter(host::operationOf(op), canvas, caller)) return;
  sink.draw(host::CanvasOp(std::forward<Op>(op)));
}

}  // namespace

void CanvasWrapper::SetColor(unsigned char red, unsigned char green, unsigned char blue,
                             unsigned char opacity) {
  push(*this, *sink_, PLUGINSDK_CALLER, host::SetColor{red, green, blue, opacity});
}

void CanvasWrapper::SetPosition(Vector2 position) {
  push(*this, *sink_, PLUGINSDK_CALLER, host::SetPosition{position.X, position.Y});
}

void CanvasWrapper::DrawRect(Vector2 topLeft, Vector2 bottomRight) {
  push(*this, *sink_, PLUGINSDK_CALLER,
       host::DrawRect{topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y});
}

void CanvasWrapper::DrawString(std::string text, float scaleX, float scaleY, bool shadow,
                               bool wrap) {
  push(*this, *sink_, PLUGINSDK_CALLER,
       host::DrawString{std::move(text), scaleX, scaleY, shadow, wrap});
}
