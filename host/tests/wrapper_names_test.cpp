// The wrapper audit's naming: what a failing check or run says of a wrapper
// held too long or released out of order, and of a misused SDK call.
#include "host/wrapper_names/wrapper_names.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/phases/phases.h"
#include "pluginsdk/game_wrapper.h"
#include "pluginsdk/host/operations.h"
#include "pluginsdk/host/world.h"
#include "pluginsdk/host/wrapper_audit.h"
#include "pluginsdk/wrappers.h"

namespace quillmark::host {
namespace {

using pluginsdk::host::Operation;
using pluginsdk::host::world;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr int kFrame = static_cast<int>(Phase::Frame);

// The line of the SDK call in carAt, which the naming must find.
int carAtLine = 0;

// Frame 4, as the host would note it, for as long as it lives.
struct InFrame4 {
  InFrame4() { world().setPhase(kFrame, 4); }
  ~InFrame4() { world().setPhase(-1); }
};

// Stands for a plugin's code: gets a car from the list, in frame 4. Returned
// as made, so that no copy is released out of order.
[[gnu::noinline]] CarWrapper carAt(const ArrayWrapper<CarWrapper>& cars, std::int32_t index) {
  const InFrame4 frame;
  carAtLine = __LINE__ + 1;
  return cars.Get(index);
}

// A replay with two cars, and its car list as a plugin obtains it, made
// before any test's audit starts (and released after it ends, in order).
class WrapperNames : public ::testing::Test {
 protected:
  static pluginsdk::host::World& replayWithTwoCars() {
    world().reset();
    world().scene.inReplay = true;
    world().scene.event =
        pluginsdk::host::ReplayEvent{{pluginsdk::host::Car{}, pluginsdk::host::Car{}}};
    return world();
  }
  ~WrapperNames() override { world().reset(); }

  pluginsdk::host::World& world_ = replayWithTwoCars();
  const GameWrapper game{};
  const ReplayServerWrapper replay = game.GetGameEventAsReplay();
  const ArrayWrapper<CarWrapper> cars = replay.GetCars();
};

TEST_F(WrapperNames, NamesTypeCallPhaseAndTheCallersFunctionFileAndLine) {
  const pluginsdk::host::WrapperAudit audit;
  const CarWrapper kept = carAt(cars, 0);
  const std::vector<std::string> faults = wrapperFaults(audit);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_THAT(faults[0], HasSubstr("wrapper still alive: CarWrapper from ArrayWrapper::Get in "
                                   "frame 4, called by "));
  EXPECT_THAT(faults[0], HasSubstr("carAt("));
  // The file and line come from the line table; libdw here does not find
  // them in what Clang 14 writes (the sanitizer builds), only in GCC's.
#if !defined(__clang__)
  EXPECT_THAT(faults[0], HasSubstr("wrapper_names_test.cpp:" + std::to_string(carAtLine) + ")"));
#endif
  EXPECT_THAT(wrapperFaultLine(audit),
              HasSubstr("1 wrapper(s) still alive, the oldest CarWrapper"));
}

TEST_F(WrapperNames, ACopyKeptInAVectorIsReleasedOutOfOrder) {
  const pluginsdk::host::WrapperAudit audit;
  {
    std::vector<CarWrapper> held;
    held.reserve(1);
    held.push_back(carAt(cars, 0));
  }
  const std::vector<std::string> faults = wrapperFaults(audit);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_THAT(faults[0], HasSubstr("1 wrapper(s) released out of order, the latest CarWrapper "
                                   "from ArrayWrapper::Get in frame 4, called by "));
  EXPECT_THAT(faults[0], HasSubstr(", while a copy of it, made after it, was still alive; "
                                   "release wrappers in the reverse order they were made"));
  EXPECT_EQ(wrapperFaultLine(audit), faults[0]);
}

TEST_F(WrapperNames, NamesTheWrapperStillAliveThatWasMadeAfterTheOneReleased) {
  const pluginsdk::host::WrapperAudit audit;
  {
    auto* first = new CarWrapper(carAt(cars, 0));
    const PriWrapper later(7);
    delete first;
  }
  EXPECT_THAT(wrapperFaults(audit),
              ElementsAre(HasSubstr(", while PriWrapper from PriWrapper::PriWrapper, called by ")));
}

TEST_F(WrapperNames, SaysNothingOfAPluginThatReleasesInReverseOrder) {
  const pluginsdk::host::WrapperAudit audit;
  {
    const CarWrapper first = carAt(cars, 0);
    const CarWrapper second = carAt(cars, 1);
  }
  EXPECT_TRUE(wrapperFaults(audit).empty());
  EXPECT_EQ(wrapperFaultLine(audit), "");
}

// A misused call comes first, named by the call, the wrapper and the call
// that made it, the phase, and the plugin's function, file and line.
TEST_F(WrapperNames, NamesAMisusedCallFirst) {
  const pluginsdk::host::WrapperAudit audit;
  const CarWrapper kept = carAt(cars, 2);
  const std::vector<std::string> faults = wrapperFaults(audit);
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_THAT(faults[0], HasSubstr("ArrayWrapper::Get(2) past the end of ArrayWrapper<CarWrapper> "
                                   "from GameEventWrapper::GetCars of 2 element(s) in frame 4, "
                                   "called by "));
  EXPECT_THAT(faults[0], HasSubstr("carAt("));
#if !defined(__clang__)
  EXPECT_THAT(faults[0], HasSubstr("wrapper_names_test.cpp:" + std::to_string(carAtLine) + ")"));
#endif
  EXPECT_THAT(faults[0], HasSubstr("; ask Count in the pass and stop below it"));
  EXPECT_THAT(faults[1], HasSubstr("wrapper still alive: CarWrapper from ArrayWrapper::Get"));
  EXPECT_EQ(wrapperFaultLine(audit), faults[0]);
  EXPECT_EQ(audit.misused(), 1u);
  EXPECT_FALSE(audit.clean());
}

TEST_F(WrapperNames, NamesWhatNoCallOfThePluginsMade) {
  struct Case {
    pluginsdk::WrapperOrigin origin;
    std::string text;
  };
  const Case cases[] = {
      {{}, "a wrapper the plugin made itself"},
      {{"CanvasWrapper", -1, nullptr, kFrame, 2, 0, 0}, "CanvasWrapper the host made in frame 2"},
      {{"CarWrapper", static_cast<int>(Operation::GetCar), nullptr, static_cast<int>(Phase::OnLoad),
        0, 0, 0},
       "CarWrapper from PriWrapper::GetCar in onLoad"},
      // Numbers of no call and no phase are left out rather than guessed at.
      {{"CarWrapper", 9999, nullptr, 9999, 0, 0, 0}, "CarWrapper the host made"},
  };
  for (const Case& each : cases) EXPECT_EQ(wrapperText(each.origin), each.text);
}

}  // namespace
}  // namespace quillmark::host
