// Misuse of the game: an SDK call that the simulated world could answer but
// the game would crash on or answer with garbage. The SDK names it at the
// call and still answers (see docs/sdk.md); a host reads it from the world
// (World::misuses) or an audit (WrapperAudit::misused) and fails the plugin,
// with the sentence misuseText makes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pluginsdk/host/operations.h"
#include "pluginsdk/tracked_wrapper.h"

namespace pluginsdk::host {

// One list drives the enum and the words, so adding a kind cannot be half
// done. X(enumerator, "what the call was made on", "what the plugin must do").
#define PLUGINSDK_MISUSES(X)                                                                       \
  X(NullWrapper, "on a null", "ask IsNull first: in the game this call on a null wrapper crashes") \
  X(OutOfRange, "past the end of", "ask Count in the pass and stop below it")                  \
  X(WrongThread, "from a thread the host does not call the plugin on, on",                         \
    "call the SDK only from the plugin's own calls: the game's objects are not thread-safe")

enum class MisuseKind {
#define PLUGINSDK_MISUSE_ENUMERATOR(name, on, advice) name,
  PLUGINSDK_MISUSES(PLUGINSDK_MISUSE_ENUMERATOR)
#undef PLUGINSDK_MISUSE_ENUMERATOR
};

// What a misused call was, recorded without allocating: plain values only.
struct Misuse {
  MisuseKind kind = MisuseKind::NullWrapper;
  Operation call = Operation::IsNull;  // the SDK call misused
  WrapperOrigin wrapper;         // the wrapper it was made on: its type, the call that made it
  const void* caller = nullptr;  // where in the plugin the misused call returns to
  int phase = -1;                // what the host was doing then (World::phase)
  std::uint64_t frame = 0;       // of a numbered phase
  std::int32_t index = 0;        // OutOfRange: the index asked for
  std::int32_t count = 0;        // OutOfRange: the list's length then
  std::uint64_t number = 0;      // which misuse of the process it was, from 1 (World::misuses)
};

// "CarWrapper from ArrayWrapper::Get", "CanvasWrapper the host made": what a
// wrapper is and which call made it, without when or where.
inline std::string wrapperMadeText(const WrapperOrigin& origin) {
#define PLUGINSDK_COUNT_OPERATION(name, text, isDraw) +1
  constexpr int kOperationCount = 0 PLUGINSDK_OPERATIONS(PLUGINSDK_COUNT_OPERATION);
#undef PLUGINSDK_COUNT_OPERATION
  std::string text = origin.type != nullptr ? origin.type : "a wrapper";
  if (origin.operation >= 0 && origin.operation < kOperationCount) {
    text += " from ";
    text += operationName(static_cast<Operation>(origin.operation));
  } else if (origin.type != nullptr) {
    text += " the host made";
  } else {
    text += " the plugin made itself";
  }
  return text;
}

// The sentence that names a misuse, e.g. "BaseCameraWrapper::GetViewTarget on
// a null CameraWrapper from GameWrapper::GetCamera in frame 0, called by
// F (FILE:LINE); ask IsNull first: …". `phase` ("frame 0") and `caller` (the
// plugin's function) are named by the host, each left out when empty.
inline std::string misuseText(const Misuse& misuse, std::string_view phase,
                              std::string_view caller) {
  std::string_view on;
  std::string_view advice;
  switch (misuse.kind) {
#define PLUGINSDK_MISUSE_WORDS(name, onWords, adviceWords) \
  case MisuseKind::name:                                   \
    on = onWords;                                          \
    advice = adviceWords;                                  \
    break;
    PLUGINSDK_MISUSES(PLUGINSDK_MISUSE_WORDS)
#undef PLUGINSDK_MISUSE_WORDS
  }
  // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict, wrongly) of
  // "literal" + std::string inlined here.
  std::string text(operationName(misuse.call));
  if (misuse.kind == MisuseKind::OutOfRange) {
    text += '(';
    text += std::to_string(misuse.index);
    text += ')';
  }
  text += ' ';
  text += on;
  text += ' ';
  text += wrapperMadeText(misuse.wrapper);
  if (misuse.kind == MisuseKind::OutOfRange) {
    text += " of ";
    text += std::to_string(misuse.count);
    text += " element(s)";
  }
  if (!phase.empty()) {
    text += " in ";
    text += phase;
  }
  if (!caller.empty()) {
    text += ", called by ";
    text += caller;
  }
  text += "; ";
  text += advice;
  return text;
}

}  // namespace pluginsdk::host
