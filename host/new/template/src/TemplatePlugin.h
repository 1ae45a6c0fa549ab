// TemplatePlugin: while a replay is shown, a panel in the canvas's
// bottom-right corner naming the player the camera views and how many cars
// the replay has, e.g. "Viewing Ada - 6 cars", sized to its text.
#pragma once

#include <string>

#include "pluginsdk/canvas_wrapper.h"
#include "pluginsdk/plugin.h"

class TemplatePlugin final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override;

  // The panel's line for a frame; empty when there is nothing to show.
  std::string line() const;

 private:
  void draw(CanvasWrapper& canvas) const;
};
