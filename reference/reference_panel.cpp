#include "reference/reference_panel.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace quillmark::reference {

using canvas::DrawRect;
using canvas::DrawString;
using canvas::SetColor;
using canvas::SetPosition;

std::string printfFixed(float value) {
  // C libraries disagree only on the text of NaN: glibc writes the sign,
  // mingw-w64's printf drops it, Microsoft's adds "(ind)". The panel's rule is
  // glibc's on every platform, so NaN and infinity are spelled out here.
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // "%f" of FLT_MAX is 46 characters; of any other float, no more. Written
  // as "%f" writes in the C locale, whatever locale the module under test
  // has set: to_chars, correctly rounded as glibc's printf is.
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, static_cast<double>(value),
                                     std::chars_format::fixed, 6);
  return std::string(text, written.ptr);
}

void appendReferencePanel(std::vector<canvas::CanvasOp>& ops, const std::string& name,
                          const ProfileCameraSettings& s) {
  auto line = [](std::string text) { return DrawString{std::move(text), 1, 1, true, false}; };
  ops.insert(ops.end(), {
                            SetColor{0, 0, 0, 30},
                            DrawRect{5, 190, 255, 365},
                            SetColor{225, 225, 225, 255},
                            SetPosition{15, 200},
                            line("Player Settings: " + name),
                            SetPosition{15, 220},
                            line("FOV: " + printfFixed(s.FOV)),
                            SetPosition{15, 240},
                            line("Distance: " + printfFixed(s.Distance)),
                            SetPosition{15, 260},
                            line("Height: " + printfFixed(s.Height)),
                            SetPosition{15, 280},
                            line("Angle: " + printfFixed(s.Angle)),
                            SetPosition{15, 300},
                            line("Stiffness: " + printfFixed(s.Stiffness)),
                            SetPosition{15, 320},
                            line("Swivel Speed: " + printfFixed(s.SwivelSpeed)),
                            SetPosition{15, 340},
                            line("Transition Speed: " + printfFixed(s.TransitionSpeed)),
                            SetPosition{15, 360},
                        });
}

std::vector<canvas::CanvasOp> referencePanel(const std::string& name,
                                             const ProfileCameraSettings& s) {
  std::vector<canvas::CanvasOp> ops;
  appendReferencePanel(ops, name, s);
  return ops;
}

}  // namespace quillmark::reference
