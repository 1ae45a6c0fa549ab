// The canvas operations, as the recording and its backends name them: the
// SDK's op values (pluginsdk/host/canvas_ops.h, where PLUGINSDK_CANVAS_OPS
// lists them), their names and how a test prints them.
#pragma once

#include <iosfwd>
#include <string_view>

#include "pluginsdk/host/canvas_ops.h"

namespace quillmark::canvas {

using pluginsdk::host::CanvasOp;
using pluginsdk::host::OpTraits;
#define QUILLMARK_CANVAS_OP_NAME(op) using pluginsdk::host::op;
PLUGINSDK_CANVAS_OPS(QUILLMARK_CANVAS_OP_NAME)
#undef QUILLMARK_CANVAS_OP_NAME

// The op's name as the list gives it: "SetColor" and so on.
std::string_view opName(const CanvasOp& op);

}  // namespace quillmark::canvas

// In the ops' own namespace, so that argument-dependent lookup finds them
// wherever an op is printed (GoogleTest's messages among others).
namespace pluginsdk::host {

// Prints an op as it was called, e.g. DrawString("FOV: 90.000000", 1, 1, true, false).
// Each op's is written in op_names.cpp.
#define QUILLMARK_CANVAS_OP_PRINTER(op) std::ostream& operator<<(std::ostream& out, const op& each);
PLUGINSDK_CANVAS_OPS(QUILLMARK_CANVAS_OP_PRINTER)
#undef QUILLMARK_CANVAS_OP_PRINTER
std::ostream& operator<<(std::ostream& out, const CanvasOp& op);

}  // namespace pluginsdk::host
