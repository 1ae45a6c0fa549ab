// The canvas operations a plugin can call, kept as plain values.
//
// PLUGINSDK_CANVAS_OPS is the one list of them. The op structs below, the op
// variant, each op's name (as the trace writes it) and, in operations.h, the
// SDK operations that are draws all come from it. CanvasWrapper makes one of
// these values for each draw call and hands it to the host's CanvasSink
// through its one entry point; a host plays a recording back by visiting
// CanvasOp with no default case, so an op added here and forgotten there
// fails to compile.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

// X(Name): the struct Name below, the SDK operation Operation::Name. Anything
// after X is passed on to X after Name, so that operations.h can make its
// rows of the list.
#define PLUGINSDK_CANVAS_OPS(X, ...)        \
  X(SetColor __VA_OPT__(, ) __VA_ARGS__)    \
  X(SetPosition __VA_OPT__(, ) __VA_ARGS__) \
  X(DrawRect __VA_OPT__(, ) __VA_ARGS__)    \
  X(DrawString __VA_OPT__(, ) __VA_ARGS__)  \
  X(DrawLine __VA_OPT__(, ) __VA_ARGS__)    \
  X(DrawBox __VA_OPT__(, ) __VA_ARGS__)     \
  X(FillTriangle __VA_OPT__(, ) __VA_ARGS__)

namespace pluginsdk::host {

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

struct DrawLine {
  std::int32_t x1, y1, x2, y2;  // its two ends, canvas units
  float width;                  // canvas units
  bool operator==(const DrawLine&) const = default;
};

struct DrawBox {
  std::int32_t x1, y1, x2, y2;  // two corners, canvas units; a line one unit wide inside them
  bool operator==(const DrawBox&) const = default;
};

struct FillTriangle {
  std::int32_t x1, y1, x2, y2, x3, y3;  // its corners, canvas units
  bool operator==(const FillTriangle&) const = default;
};

namespace detail {
template <class Ignored, class... Ops>
struct VariantOfRest {
  using type = std::variant<Ops...>;
};
}  // namespace detail

#define PLUGINSDK_CANVAS_OP_TYPE(op) , op
using CanvasOp = detail::VariantOfRest<void PLUGINSDK_CANVAS_OPS(PLUGINSDK_CANVAS_OP_TYPE)>::type;
#undef PLUGINSDK_CANVAS_OP_TYPE

// OpTraits<Op>::name is "SetColor" and so on.
template <class Op>
struct OpTraits;
#define PLUGINSDK_CANVAS_OP_TRAITS(op)            \
  template <>                                     \
  struct OpTraits<op> {                           \
    static constexpr std::string_view name = #op; \
  };
PLUGINSDK_CANVAS_OPS(PLUGINSDK_CANVAS_OP_TRAITS)
#undef PLUGINSDK_CANVAS_OP_TRAITS

}  // namespace pluginsdk::host
