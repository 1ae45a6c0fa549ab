// TemplatePlugin's unit test, with the kit's test library and plain checks: the
// plugin drawn in this process over scenes made in code and read from scene
// text, as `quillmark-host validate` would draw them. Any test framework
// works the same way: the library returns values and asserts nothing.
#include "src/TemplatePlugin.h"

#include <cstdlib>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <variant>

#include "pluginsdk/testing/plugin_host.h"

namespace {

using pluginsdk::testing::Frame;
using pluginsdk::testing::PluginHost;

int failures = 0;

// The first thing wrong with a pass, in one line, in the library's own
// sentences: a call the game would crash on, the wrappers left, what was
// thrown (or that a fault was not). Empty when nothing is.
std::string firstWrong(const Frame& frame, bool faultExpected = false) {
  if (frame.misuse) return *frame.misuse;
  if (!frame.audit.clean()) {
    std::ostringstream audit;
    audit << frame.audit;
    return audit.str();
  }
  if (frame.thrown && !faultExpected) return "threw " + *frame.thrown;
  if (!frame.thrown && faultExpected) return "the fault did not reach the host";
  return "";
}

// One line for a check that does not hold: what was checked, and why not.
void check(bool holds, const std::string& what, const std::string& why) {
  if (holds) return;
  ++failures;
  std::cerr << "FAILED: " << what << ": " << why << "\n";
}

// The default scene: a replay, six cars, the camera viewing Ada.
void drawsThePanel() {
  PluginHost host(std::make_shared<TemplatePlugin>());
  const Frame frame = host.draw(pluginsdk::testing::defaultScene());
  check(firstWrong(frame).empty(), "a clean pass", firstWrong(frame));
  const std::string panel = "DrawString(\"Viewing Ada - 6 cars\", 1, 1, true, false)";
  const auto lines = frame.lines();
  check(lines.size() == 5 && lines[4] == panel, "the panel names Ada and six cars",
        lines.empty() ? std::string("it drew nothing")
                      : std::to_string(lines.size()) + " canvas call(s), the last " + lines.back());
  std::ostringstream ended;
  const pluginsdk::testing::Audit audit = host.end();
  ended << audit;
  check(audit.clean(), "no wrapper left after the plugin is gone", ended.str());
}

// The panel keeps to the canvas's bottom-right corner, 20 units in, on a
// 1280×720 and a 1920×1080 canvas, and grows with its text.
void keepsThePanelInTheBottomRightCorner() {
  for (const pluginsdk::testing::CanvasSize canvas :
       {pluginsdk::testing::CanvasSize{1280, 720}, pluginsdk::testing::CanvasSize{1920, 1080}}) {
    const std::string on =
        " on " + std::to_string(canvas.width) + "x" + std::to_string(canvas.height);
    int width[2] = {0, 0};
    for (const int longer : {0, 1}) {
      auto scene = pluginsdk::testing::defaultScene();
      if (longer == 1) {
        for (auto& [handle, player] : scene.scene.players) player.name += " Lovelace-Byron";
      }
      PluginHost host(std::make_shared<TemplatePlugin>(), canvas);
      const Frame frame = host.draw(scene);
      check(firstWrong(frame).empty(), "a clean pass" + on, firstWrong(frame));
      const auto* box =
          frame.ops.size() > 1 ? std::get_if<pluginsdk::host::DrawRect>(&frame.ops[1]) : nullptr;
      check(box != nullptr, "the panel's box is drawn" + on, "it is not");
      if (box == nullptr) return;
      check(box->x2 == canvas.width - 20 && box->y2 == canvas.height - 20,
            "the box ends 20 units from the bottom-right corner" + on,
            "it ends at " + std::to_string(box->x2) + ", " + std::to_string(box->y2));
      width[longer] = box->x2 - box->x1;
    }
    check(width[1] > width[0], "a longer name makes a wider box" + on,
          std::to_string(width[1]) + " wide, the shorter " + std::to_string(width[0]));
  }
}

// A scene as `validate` writes a failing one: the car list shrinks just
// before the second Count of the pass. Paste such a file's text here, or
// read the file with pluginsdk::testing::readSceneFile.
void readsTheCarListAsItChanges() {
  const auto scene = pluginsdk::testing::sceneFromText(R"({
    "event": { "cars": [ { "player": "ada" }, { "player": "bea" } ],
               "changes": [ { "before": "ArrayWrapper::Count", "nth": 2, "cars": [ null ] } ] } })");
  PluginHost host(std::make_shared<TemplatePlugin>());
  const Frame first = host.draw(scene);
  const Frame second = host.draw(scene);
  check(firstWrong(first).empty(), "a clean pass over a changing list", firstWrong(first));
  check(second.drewSameAs(first), "the same scene draws the same frame twice",
        "the second draw made " + std::to_string(second.ops.size()) +
            " canvas call(s), the first " + std::to_string(first.ops.size()));
}

// Every SDK call of a pass fails in turn: the fault must reach the host and
// leave no wrapper behind. Told once, at the first call that does not, with
// how many do not.
void letsEveryFaultReachTheHost() {
  PluginHost host(std::make_shared<TemplatePlugin>());
  const Frame clean = host.draw(pluginsdk::testing::defaultScene());
  std::string first;
  std::size_t wrong = 0;
  for (std::size_t call = 1; call <= clean.calls.size(); ++call) {
    host.failAtCall(call);
    const std::string why = firstWrong(host.draw(pluginsdk::testing::defaultScene()), true);
    if (why.empty()) continue;
    if (wrong++ == 0)
      first = "call " + std::to_string(call) + " (" + clean.calls[call - 1] + "): " + why;
  }
  check(wrong == 0, "every SDK call's fault reaches the host, leaving nothing behind",
        first + " (" + std::to_string(wrong) + " of " + std::to_string(clean.calls.size()) +
            " calls fail so)");
}

}  // namespace

int main() {
  drawsThePanel();
  keepsThePanelInTheBottomRightCorner();
  readsTheCarListAsItChanges();
  letsEveryFaultReachTheHost();
  if (failures == 0) std::cout << "TemplatePlugin: all checks passed\n";
  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
