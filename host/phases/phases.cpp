/*
 * Expands the phase list into one case each; a numbered phase adds its frame, so Frame with 3
 * gives "frame 3".
 */
#include "host/phases/phases.h"

namespace quillmark::host {

std::string phaseText(Phase phase, std::uint64_t frame) {
  switch (phase) {
#define QUILLMARK_PHASE_TEXT(name, words, numbered) \
  case Phase::name:                                 \
    return numbered ? words " " + std::to_string(frame) : words;
    QUILLMARK_PHASES(QUILLMARK_PHASE_TEXT)
#undef QUILLMARK_PHASE_TEXT
  }
  return "?";
}

}  // namespace quillmark::host
