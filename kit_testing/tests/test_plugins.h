// Small plugins for the test library's tests: one that behaves, and one
// for each way a plugin can misbehave that the library must show.
#pragma once

#include <vector>

#include "pluginsdk/plugin.h"
#include "pluginsdk/wrappers.h"

namespace pluginsdk::testing::test {

// Draws, in a replay, one line per car with a driver, asking Count before
// each Get: "Car 0: Ada".
class CarNames final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override;
};

// Keeps the car list of every pass in a member: a wrapper left alive.
class KeepsCars final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override;
  std::vector<ArrayWrapper<CarWrapper>> kept;
};

// Holds two wrappers in a vector, which releases them first to last.
class ReleasesInOrder final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override;
};

// Catches every fault and draws on: the fault never reaches the host.
class SwallowsFaults final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override;
};

// Draws the view target's handle without asking whether there is a camera:
// a call on a null wrapper where there is none.
class AsksCameraUnchecked final : public BakkesMod::Plugin::BakkesModPlugin {
 public:
  void onLoad() override;
};

}  // namespace pluginsdk::testing::test
