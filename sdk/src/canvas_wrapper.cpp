// The canvas: each draw call is logged, then forwarded to the host's sink;
// one from a thread the host does not call the plugin on is named as misuse
// and draws nothing.

#include "pluginsdk/canvas_wrapper.h"

#include <utility>

#include "misuse_check.h"
#include "pluginsdk/host/canvas_sink.h"
#include "pluginsdk/host/world.h"

using pluginsdk::host::Operation;
using pluginsdk::host::world;

void CanvasWrapper::SetColor(unsigned char red, unsigned char green, unsigned char blue,
                             unsigned char opacity) {
  if (!world().enter(Operation::SetColor, *this, PLUGINSDK_CALLER)) return;
  sink_->SetColor(red, green, blue, opacity);
}

void CanvasWrapper::SetPosition(Vector2 position) {
  if (!world().enter(Operation::SetPosition, *this, PLUGINSDK_CALLER)) return;
  sink_->SetPosition(position);
}

void CanvasWrapper::DrawRect(Vector2 topLeft, Vector2 bottomRight) {
  if (!world().enter(Operation::DrawRect, *this, PLUGINSDK_CALLER)) return;
  sink_->DrawRect(topLeft, bottomRight);
}

void CanvasWrapper::DrawString(std::string text, float scaleX, float scaleY, bool shadow,
                               bool wrap) {
  if (!world().enter(Operation::DrawString, *this, PLUGINSDK_CALLER)) return;
  sink_->DrawString(std::move(text), scaleX, scaleY, shadow, wrap);
}
