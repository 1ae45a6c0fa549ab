// A unit test's program: calls into the SDK library, so it runs only where
// the library is found (under Wine, the kit's bin/).
#include "pluginsdk/game_wrapper.h"

int main() {
  const GameWrapper game;
  return game.IsInReplay() ? 1 : 0;  // no replay in the world as it starts
}
