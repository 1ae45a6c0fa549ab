#include "bench/reference_passes.h"

#include <benchmark/benchmark.h>

#include <array>
#include <bit>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <variant>

#include "pluginsdk/wrappers.h"
#include "reference/reference_panel.h"

namespace quillmark::bench {
namespace {

// The record is nothing but its settings, all floats (records.h asserts each
// offset), so a setting can be named by its index.
constexpr std::size_t kSettingCount = sizeof(ProfileCameraSettings) / sizeof(float);
static_assert(sizeof(ProfileCameraSettings) == kSettingCount * sizeof(float));
using SettingValues = std::array<float, kSettingCount>;

// The op at `ops[next]`, which must be an `Op`; moves `next` past it.
template <class Op>
const Op& take(const std::vector<canvas::CanvasOp>& ops, std::size_t& next) {
  const Op* op = next < ops.size() ? std::get_if<Op>(&ops[next]) : nullptr;
  if (op == nullptr)
    throw std::runtime_error("reference panel: call " + std::to_string(next + 1) +
                             " is not the one the plugin's pass makes there");
  ++next;
  return *op;
}

Vector2 positionOf(const canvas::SetPosition& op) { return {op.x, op.y}; }

// The reference panel for `name` and `settings`, in the shape the plugin's
// pass draws it: colour, rectangle, colour, then a position and a text for
// each line, then the end position.
PanelLayout referenceLayout(const std::string& name, const ProfileCameraSettings& settings) {
  const std::vector<canvas::CanvasOp> ops = reference::referencePanel(name, settings);
  std::size_t next = 0;
  PanelLayout layout{take<canvas::SetColor>(ops, next),
                     take<canvas::DrawRect>(ops, next),
                     take<canvas::SetColor>(ops, next),
                     {},
                     {}};
  while (next + 1 < ops.size()) {
    const Vector2 position = positionOf(take<canvas::SetPosition>(ops, next));
    layout.lines.push_back({position, take<canvas::DrawString>(ops, next)});
  }
  layout.end = positionOf(take<canvas::SetPosition>(ops, next));
  if (layout.lines.empty()) throw std::runtime_error("reference panel: no name line");
  return layout;
}

// The plugin's pass with the panel left to `drawPanel(canvas, viewed)`.
template <class DrawPanel>
void runPass(const GameWrapper& game, CanvasWrapper& canvas, DrawPanel drawPanel) {
  if (!game.IsInReplay()) return;
  const CameraWrapper camera = game.GetCamera();
  if (camera.IsNull()) return;
  const PriWrapper viewed(camera.GetViewTarget().PriHandle);
  if (viewed.IsNull()) return;
  const ReplayServerWrapper replay = game.GetGameEventAsReplay();
  if (replay.IsNull()) return;
  const ArrayWrapper<CarWrapper> cars = replay.GetCars();
  if (cars.Count() <= 0) return;
  for (std::int32_t i = 0; i < cars.Count(); ++i) {
    const CarWrapper car = cars.Get(i);
    if (car.IsNull()) continue;
    const PriWrapper driver = car.GetPRI();
    if (driver.IsNull()) continue;
    if (viewed.GetCar().IsNull()) continue;
    drawPanel(canvas, viewed);
  }
}

void drawBackdrop(CanvasWrapper& canvas, const PanelLayout& layout) {
  const canvas::SetColor& backdrop = layout.backdropColor;
  canvas.SetColor(backdrop.red, backdrop.green, backdrop.blue, backdrop.opacity);
  const canvas::DrawRect& rect = layout.backdrop;
  canvas.DrawRect({rect.x1, rect.y1}, {rect.x2, rect.y2});
  const canvas::SetColor& text = layout.textColor;
  canvas.SetColor(text.red, text.green, text.blue, text.opacity);
}

}  // namespace

FloorPass::FloorPass(const std::string& name, const ProfileCameraSettings& settings)
    : layout_(referenceLayout(name, settings)) {}

// Each text is made straight into DrawString's parameter, as the plugin makes
// it, so that no family pays for a move the others do not.
void FloorPass::operator()(CanvasWrapper canvas) const {
  runPass(game_, canvas, [this](CanvasWrapper& canvas, const PriWrapper& viewed) {
    drawBackdrop(canvas, layout_);
    const PanelLine& nameLine = layout_.lines.front();
    canvas.SetPosition(nameLine.position);
    {
      const UnrealStringWrapper nameWrapper = viewed.GetPlayerName();
      const std::string name = nameWrapper.ToString();
      benchmark::DoNotOptimize(name.data());
      const canvas::DrawString& text = nameLine.text;
      canvas.DrawString(std::string(text.text), text.scaleX, text.scaleY, text.shadow, text.wrap);
    }
    for (std::size_t i = 1; i < layout_.lines.size(); ++i) {
      const PanelLine& line = layout_.lines[i];
      canvas.SetPosition(line.position);
      const ProfileCameraSettings settings = viewed.GetCameraSettings();
      benchmark::DoNotOptimize(settings);
      const canvas::DrawString& text = line.text;
      canvas.DrawString(std::string(text.text), text.scaleX, text.scaleY, text.shadow, text.wrap);
    }
    canvas.SetPosition(layout_.end);
  });
}

// The labels are the texts of a reference panel for an empty name and
// settings 1 to 7 by their index; each setting line names its setting by the
// number it ends with.
NaivePass::NaivePass() {
  SettingValues probe{};
  for (std::size_t i = 0; i < kSettingCount; ++i) probe[i] = static_cast<float>(i + 1);
  layout_ = referenceLayout("", std::bit_cast<ProfileCameraSettings>(probe));
  for (std::size_t line = 1; line < layout_.lines.size(); ++line) {
    std::string& text = layout_.lines[line].text.text;
    std::size_t found = kSettingCount;
    for (std::size_t i = 0; i < kSettingCount; ++i) {
      if (std::string_view(text).ends_with(reference::printfFixed(probe[i]))) found = i;
    }
    if (found == kSettingCount)
      throw std::runtime_error("reference panel: line " + std::to_string(line + 1) +
                               " shows no setting");
    text.resize(text.size() - reference::printfFixed(probe[found]).size());
    settings_.push_back(found);
  }
}

// Each label goes in as a C string, as a label written as a literal would, so
// the pass does the work of `"FOV: " + std::to_string(value)`.
void NaivePass::operator()(CanvasWrapper canvas) const {
  runPass(game_, canvas, [this](CanvasWrapper& canvas, const PriWrapper& viewed) {
    drawBackdrop(canvas, layout_);
    const PanelLine& nameLine = layout_.lines.front();
    canvas.SetPosition(nameLine.position);
    {
      const UnrealStringWrapper nameWrapper = viewed.GetPlayerName();
      const std::string name = nameWrapper.ToString();
      const canvas::DrawString& label = nameLine.text;
      canvas.DrawString(label.text.c_str() + name, label.scaleX, label.scaleY, label.shadow,
                        label.wrap);
    }
    for (std::size_t i = 1; i < layout_.lines.size(); ++i) {
      const PanelLine& line = layout_.lines[i];
      canvas.SetPosition(line.position);
      const float value =
          std::bit_cast<SettingValues>(viewed.GetCameraSettings())[settings_[i - 1]];
      const canvas::DrawString& label = line.text;
      canvas.DrawString(label.text.c_str() + std::to_string(value), label.scaleX, label.scaleY,
                        label.shadow, label.wrap);
    }
    canvas.SetPosition(layout_.end);
  });
}

}  // namespace quillmark::bench
