// The canvas operations a plugin can call, kept as plain values.
//
// QUILLMARK_CANVAS_OPS is the one list of them. The op variant, each op's
// name (as the trace writes it) and its SDK operation come from it; every
// backend plays a recording back by visiting CanvasOp with no default case,
// so an operation added here and forgotten there fails to compile, and the
// static_asserts below fail when the list and the SDK's draw operations part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <variant>

#include "pluginsdk/host/operations.h"

// X(Name): the struct Name below, the SDK operation Operation::Name.
#define QUILLMARK_CANVAS_OPS(X) \
  X(SetColor)                   \
  X(SetPosition)                \
  X(DrawRect)                   \
  X(DrawString)

namespace quillmark::canvas {

struct SetColor {
  unsigned char red, green, blue, opacity;  // 0..255 each
  bool operator==(const SetColor&) const = default;
};

struct SetPosition {
  std::int32_t x, y;  // where the next text's top left goes, canvas units
  bool operator==(const SetPosition&) const = default;
};

struct DrawRect {
  std::int32_t x1, y1, x2, y2;  // two corners, canvas units
  bool operator==(const DrawRect&) const = default;
};

struct DrawString {
  std::string text;  // bytes as the plugin passed them
  float scaleX, scaleY;
  bool shadow, wrap;
  bool operator==(const DrawString&) const = default;
};

namespace detail {
template <class Ignored, class... Ops>
struct VariantOfRest {
  using type = std::variant<Ops...>;
};
}  // namespace detail

#define QUILLMARK_CANVAS_OP_TYPE(op) , op
using CanvasOp = detail::VariantOfRest<void QUILLMARK_CANVAS_OPS(QUILLMARK_CANVAS_OP_TYPE)>::type;
#undef QUILLMARK_CANVAS_OP_TYPE

// OpTraits<Op>::name is "SetColor" and so on; ::operation the SDK's operation.
template <class Op>
struct OpTraits;
#define QUILLMARK_CANVAS_OP_TRAITS(op)                                                      \
  template <>                                                                               \
  struct OpTraits<op> {                                                                     \
    static constexpr std::string_view name = #op;                                           \
    static constexpr pluginsdk::host::Operation operation = pluginsdk::host::Operation::op; \
  };                                                                                        \
  static_assert(pluginsdk::host::isDrawOperation(OpTraits<op>::operation),                  \
                #op " is not one of the SDK's draw operations");
QUILLMARK_CANVAS_OPS(QUILLMARK_CANVAS_OP_TRAITS)
#undef QUILLMARK_CANVAS_OP_TRAITS

namespace detail {
constexpr std::size_t sdkDrawOperations() {
  std::size_t count = 0;
#define QUILLMARK_COUNT_DRAW(name, text, isDraw) count += (isDraw) ? 1 : 0;
  PLUGINSDK_OPERATIONS(QUILLMARK_COUNT_DRAW)
#undef QUILLMARK_COUNT_DRAW
  return count;
}
}  // namespace detail
static_assert(std::variant_size_v<CanvasOp> == detail::sdkDrawOperations(),
              "every draw operation of the SDK is a canvas op, and no other");

// The op's name as the list gives it: "SetColor" and so on.
std::string_view opName(const CanvasOp& op);

// Prints an op as it was called, e.g. DrawString("FOV: 90.000000", 1, 1, true, false).
std::ostream& operator<<(std::ostream& out, const SetColor& op);
std::ostream& operator<<(std::ostream& out, const SetPosition& op);
std::ostream& operator<<(std::ostream& out, const DrawRect& op);
std::ostream& operator<<(std::ostream& out, const DrawString& op);
std::ostream& operator<<(std::ostream& out, const CanvasOp& op);

}  // namespace quillmark::canvas
