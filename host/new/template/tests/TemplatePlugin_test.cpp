// TemplatePlugin's unit test, with the kit's test library and plain checks: the
// plugin drawn in this process over scenes made in code and read from scene
// text, as `quillmark-host validate` would draw them. Any test framework
// works the same way: the library returns values and asserts nothing.
#include "src/TemplatePlugin.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "pluginsdk/testing/plugin_host.h"

namespace {

using pluginsdk::testing::Frame;
using pluginsdk::testing::PluginHost;

int failures = 0;

void check(bool holds, const std::string& what, const Frame& frame) {
  if (holds) return;
  ++failures;
  std::cerr << "FAILED: " << what << "\n" << frame.text();
  if (frame.thrown) std::cerr << "threw " << *frame.thrown << "\n";
}

// The default scene: a replay, six cars, the camera viewing Ada.
void drawsThePanel() {
  PluginHost host(std::make_shared<TemplatePlugin>());
  const Frame frame = host.draw(pluginsdk::testing::defaultScene());
  check(!frame.thrown && frame.audit.clean(), "a clean pass", frame);
  check(frame.lines().size() == 5 &&
            frame.lines()[4] == "DrawString(\"Viewing Ada - 6 cars\", 1, 1, true, false)",
        "the panel names Ada and six cars", frame);
  check(host.end().clean(), "no wrapper left after the plugin is gone", frame);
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
  check(!first.thrown && first.audit.clean(), "a clean pass over a changing list", first);
  check(second.drewSameAs(first), "the same scene draws the same frame twice", second);
}

// Every SDK call of a pass fails in turn: the fault must reach the host and
// leave no wrapper behind.
void letsEveryFaultReachTheHost() {
  PluginHost host(std::make_shared<TemplatePlugin>());
  const Frame clean = host.draw(pluginsdk::testing::defaultScene());
  for (std::size_t call = 1; call <= clean.calls.size(); ++call) {
    host.failAtCall(call);
    const Frame failed = host.draw(pluginsdk::testing::defaultScene());
    check(failed.thrown && failed.audit.clean(),
          "call " + std::to_string(call) + " (" + clean.calls[call - 1] + ") fails cleanly",
          failed);
  }
}

}  // namespace

int main() {
  drawsThePanel();
  readsTheCarListAsItChanges();
  letsEveryFaultReachTheHost();
  if (failures == 0) std::cout << "TemplatePlugin: all checks passed\n";
  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
