/*
 * Runs the reader on text under the name "test.json" and returns its SceneError message, or a
 * fixed marker when the text reads without error.
 */
#include "scene/tests/scene_refusal.h"

#include "scene/scene_reader.h"

namespace quillmark::scene {

std::string errorOf(const std::string& text) {
  try {
    readScene(text, "test.json");
  } catch (const SceneError& error) {
    return error.what();
  }
  return "(read without error)";
}

void expectRefusal(const Refusal& refusal) {
  EXPECT_EQ(errorOf(refusal.text), std::string("test.json: ") + refusal.says);
}

}  // namespace quillmark::scene
