/*
 * Plugins for the test library's own tests, each registering in onLoad one drawable that shows one
 * behaviour: car names drawn, a car list kept past the pass, two cameras obtained, an SDK fault
 * swallowed, and a camera used unchecked.
 */
#include "kit_testing/tests/test_plugins.h"

#include <string>

#include "pluginsdk/canvas_wrapper.h"
#include "pluginsdk/game_wrapper.h"

namespace pluginsdk::testing::test {

void CarNames::onLoad() {
  gameHandle->RegisterDrawable([this](CanvasWrapper canvas) {
    if (!gameHandle->IsInReplay()) return;
    const ReplayServerWrapper replay = gameHandle->GetGameEventAsReplay();
    if (replay.IsNull()) return;
    const ArrayWrapper<CarWrapper> cars = replay.GetCars();
    // Count runs before each Get and once more to end the loop: six cars give seven calls.
    for (std::int32_t i = 0; i < cars.Count(); ++i) {
      const CarWrapper car = cars.Get(i);
      if (car.IsNull()) continue;
      const PriWrapper driver = car.GetPRI();
      if (driver.IsNull()) continue;
      // Rows step by 20: car 0 at y 10, car 5 at y 110.
      canvas.SetPosition({10, 10 + 20 * i});
      canvas.DrawString("Car " + std::to_string(i) + ": " + driver.GetPlayerName().ToString(), 1.0f,
                        1.0f, false, false);
    }
  });
}

void KeepsCars::onLoad() {
  gameHandle->RegisterDrawable([this](CanvasWrapper) {
    const ReplayServerWrapper replay = gameHandle->GetGameEventAsReplay();
    // The list outlives the pass in `kept`, so each frame's audit counts it still alive.
    if (!replay.IsNull()) kept.push_back(replay.GetCars());
  });
}

void ReleasesInOrder::onLoad() {
  gameHandle->RegisterDrawable([this](CanvasWrapper) {
    std::vector<CameraWrapper> cameras;
    // Reserving keeps the second push_back from moving the first camera, so only the vector's own
    // release order counts.
    cameras.reserve(2);
    cameras.push_back(gameHandle->GetCamera());
    cameras.push_back(gameHandle->GetCamera());
  });
}

void SwallowsFaults::onLoad() {
  gameHandle->RegisterDrawable([this](CanvasWrapper canvas) {
    try {
      // With failAtCall(1), IsInReplay throws and the fault is swallowed, so the DrawString still
      // runs.
      if (!gameHandle->IsInReplay()) return;
    } catch (...) {
    }
    canvas.DrawString("drawn anyway", 1.0f, 1.0f, false, false);
  });
}

void AsksCameraUnchecked::onLoad() {
  gameHandle->RegisterDrawable([this](CanvasWrapper canvas) {
    const CameraWrapper camera = gameHandle->GetCamera();
    canvas.SetPosition({10, 10});
    // No IsNull check: over a scene without a camera this call is a misuse.
    canvas.DrawString(std::to_string(camera.GetViewTarget().PriHandle), 1.0f, 1.0f, false, false);
  });
}

}  // namespace pluginsdk::testing::test
