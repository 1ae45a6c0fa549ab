// The scene writer on its own: what the format could not otherwise say reads
// back exactly. (Every scene the validator generates, and the file the host
// writes, are tested with the program.)

#include "scene/scene_writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <string>

#include "scene/scene_reader.h"
#include "scene/tests/same_scene.h"

namespace quillmark::scene {
namespace {

// What the format could not otherwise say: a NaN's payload, and a car list
// that changes before a Get as well as before a Count.
TEST(SceneWriter, NaNPayloadsAndChangesBeforeEitherCallReadBack) {
  ReplayScene written;
  pluginsdk::host::Player player;
  player.camera.FOV = std::bit_cast<float>(0xFFA01234u);  // a signalling NaN with a payload
  player.camera.Height = std::bit_cast<float>(0x00000001u);
  player.name = std::string("\xc3\x28 \0", 4);
  written.scene.players[77] = player;
  written.scene.event = pluginsdk::host::ReplayEvent{{pluginsdk::host::Car{77}, std::nullopt}};
  written.carChanges = {{pluginsdk::host::Operation::Get, 2, {std::nullopt}},
                        {pluginsdk::host::Operation::Count, 3, {}}};
  const ReplayScene read = readScene(sceneText(written), "payload");
  expectSameScene(written, read, "payload");
  EXPECT_EQ(std::bit_cast<std::uint32_t>(read.scene.players.at(1).camera.FOV), 0xFFA01234u);
}

}  // namespace
}  // namespace quillmark::scene
