// The canvas: each draw call is made into its op, logged, then handed to the
// host's sink; one from a thread the host does not call the plugin on is
// named as misuse and draws nothing. Its queries are answered from the
// world: its canvas size and the host's text measure.

#include "pluginsdk/canvas_wrapper.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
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

// Without the host's fonts (a build that draws no text), text's size is
// estimated: this many canvas units a character wide and a line high at
// scale 1, about a proportional font at 15 pixels to the em.
constexpr double kEstimatedAdvance = 9;
constexpr double kEstimatedLine = 18;

// Text at a scale that is 0, NaN or infinite measures 0 by 0, as a picture
// shows nothing for it.
bool usableScales(float scaleX, float scaleY) {
  return std::isfinite(scaleX) && std::isfinite(scaleY) && scaleX != 0 && scaleY != 0;
}

Vector2 estimatedSize(std::string_view text, float scaleX, float scaleY) {
  // Characters counted by their first bytes, whatever the rest.
  double characters = 0;
  for (const char byte : text) characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  // Rounded up, as far as a Vector2 holds.
  const auto whole = [](double units) {
    return static_cast<std::int32_t>(std::min(std::ceil(units), 2147483647.0));
  };
  if (characters == 0 || !usableScales(scaleX, scaleY)) return {0, 0};
  return {whole(characters * kEstimatedAdvance * std::fabs(scaleX)),
          whole(kEstimatedLine * std::fabs(scaleY))};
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

void CanvasWrapper::DrawLine(Vector2 start, Vector2 end, float width) {
  push(*this, *sink_, PLUGINSDK_CALLER, host::DrawLine{start.X, start.Y, end.X, end.Y, width});
}

void CanvasWrapper::DrawBox(Vector2 topLeft, Vector2 bottomRight) {
  push(*this, *sink_, PLUGINSDK_CALLER,
       host::DrawBox{topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y});
}

void CanvasWrapper::FillTriangle(Vector2 first, Vector2 second, Vector2 third) {
  push(*this, *sink_, PLUGINSDK_CALLER,
       host::FillTriangle{first.X, first.Y, second.X, second.Y, third.X, third.Y});
}

Vector2 CanvasWrapper::GetSize() const {
  host::World& game = host::world();
  if (!game.enter(host::Operation::GetSize, *this, PLUGINSDK_CALLER)) return {0, 0};
  return game.canvasSize;
}

Vector2 CanvasWrapper::MeasureString(const std::string& text, float scaleX, float scaleY) const {
  host::World& game = host::world();
  if (!game.enter(host::Operation::MeasureString, *this, PLUGINSDK_CALLER)) return {0, 0};
  if (host::TextMeasure* measure = game.textMeasure())
    return measure->measure(text, scaleX, scaleY);
  return estimatedSize(text, scaleX, scaleY);
}
