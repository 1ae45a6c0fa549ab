// The two passes the plugin's is measured against. Both make exactly the SDK
// calls the plugin's pass makes, in the same order and with the same checks;
// they differ only in how the texts come about. Both take what they draw from
// the reference panel (reference/reference_panel.h), never from the plugin's
// code, so that a fault of the plugin's cannot hide in what it is measured
// against.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "canvas/op_names.h"
#include "pluginsdk/canvas_wrapper.h"
#include "pluginsdk/game_wrapper.h"
#include "pluginsdk/records.h"

namespace quillmark::bench {

// One text of the panel and where it goes.
struct PanelLine {
  Vector2 position;
  canvas::DrawString text;
};

// One reference panel taken apart in the order the plugin's pass draws it:
// the backdrop's colour and rectangle, the text colour, the name line, one
// line per setting, and the position left at the end.
struct PanelLayout {
  canvas::SetColor backdropColor;
  canvas::DrawRect backdrop;
  canvas::SetColor textColor;
  std::vector<PanelLine> lines;  // the name line first
  Vector2 end;
};

// The unavoidable work: the reference's texts for one name and one set of
// settings are made once, up front; each pass copies each into a string of
// its own (an allocation only for a text too long for the string's small
// buffer) and moves that into DrawString.
class FloorPass {
 public:
  FloorPass(const std::string& name, const ProfileCameraSettings& settings);
  void operator()(CanvasWrapper canvas) const;

 private:
  GameWrapper game_;
  PanelLayout layout_;
};

// The way most code would write it: each text is label + std::to_string(value),
// with the reference's labels and layout.
class NaivePass {
 public:
  NaivePass();
  void operator()(CanvasWrapper canvas) const;

 private:
  GameWrapper game_;
  PanelLayout layout_;                 // each line's text is its label
  std::vector<std::size_t> settings_;  // per setting line: the setting's index in the record
};

}  // namespace quillmark::bench
