/*
 * Gives each canvas op its name and its printed call form. opName visits the variant and reads the
 * name from OpTraits of the held type. Each operator<< writes that name and the arguments, and the
 * CanvasOp printer visits the variant to reach the printer for the held op. The printers live in
 * pluginsdk::host so argument-dependent lookup finds them.
 */
#include "canvas/op_names.h"

#include <iomanip>
#include <ostream>

namespace quillmark::canvas {

std::string_view opName(const CanvasOp& op) {
  // decay_t strips the const reference the generic lambda binds, so OpTraits is looked up on the
  // op type itself.
  return std::visit([](const auto& each) { return OpTraits<std::decay_t<decltype(each)>>::name; },
                    op);
}

}  // namespace quillmark::canvas

namespace pluginsdk::host {

std::ostream& operator<<(std::ostream& out, const SetColor& op) {
  // Each channel is widened to int so it prints as a number rather than as a character, e.g.
  // SetColor(255, 0, 0, 128).
  return out << OpTraits<SetColor>::name << "(" << int{op.red} << ", " << int{op.green} << ", "
             << int{op.blue} << ", " << int{op.opacity} << ")";
}

std::ostream& operator<<(std::ostream& out, const SetPosition& op) {
  return out << OpTraits<SetPosition>::name << "(" << op.x << ", " << op.y << ")";
}

std::ostream& operator<<(std::ostream& out, const DrawRect& op) {
  return out << OpTraits<DrawRect>::name << "(" << op.x1 << ", " << op.y1 << ", " << op.x2 << ", "
             << op.y2 << ")";
}

std::ostream& operator<<(std::ostream& out, const DrawString& op) {
  // std::quoted wraps the text in quotes and escapes quotes and backslashes inside it; shadow and
  // wrap print as true/false, and boolalpha is switched off again afterwards.
  return out << OpTraits<DrawString>::name << "(" << std::quoted(op.text) << ", " << op.scaleX
             << ", " << op.scaleY << ", " << std::boolalpha << op.shadow << ", " << op.wrap
             << std::noboolalpha << ")";
}

std::ostream& operator<<(std::ostream& out, const DrawLine& op) {
  return out << OpTraits<DrawLine>::name << "(" << op.x1 << ", " << op.y1 << ", " << op.x2 << ", "
             << op.y2 << ", " << op.width << ")";
}

std::ostream& operator<<(std::ostream& out, const DrawBox& op) {
  return out << OpTraits<DrawBox>::name << "(" << op.x1 << ", " << op.y1 << ", " << op.x2 << ", "
             << op.y2 << ")";
}

std::ostream& operator<<(std::ostream& out, const FillTriangle& op) {
  return out << OpTraits<FillTriangle>::name << "(" << op.x1 << ", " << op.y1 << ", " << op.x2
             << ", " << op.y2 << ", " << op.x3 << ", " << op.y3 << ")";
}

std::ostream& operator<<(std::ostream& out, const CanvasOp& op) {
  std::visit([&out](const auto& each) { out << each; }, op);
  return out;
}

}  // namespace pluginsdk::host
