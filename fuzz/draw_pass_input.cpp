/*
 * Decodes the fuzzer's raw bytes into a DrawPassInput, following the layout the header gives. A
 * ByteReader hands out bytes front to back and reads zeros past the end, so any input, even an
 * empty one, yields a scene. decodeDrawPassInput reads fields in a fixed order, and that order is
 * the layout: flags, player count, view target, each player, the car list through readCars, then
 * the optional change and fault selector.
 */
#include "fuzz/draw_pass_input.h"

#include <cstring>
#include <string>
#include <utility>

#include "scene/camera_settings.h"

namespace quillmark::fuzz {
namespace {

// Reads bytes front to back; past the end, zeros.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t byte() { return offset_ < size_ ? data_[offset_++] : 0; }

  std::uint16_t twoBytes() {
    // The low byte is read in its own statement so it comes first: bytes 0x34 then 0x12 give
    // 0x1234.
    const std::uint16_t low = byte();
    return static_cast<std::uint16_t>(low | (byte() << 8));
  }

  float floatBits() {
    std::uint32_t bits = 0;
    for (int shift = 0; shift < 32; shift += 8) bits |= std::uint32_t{byte()} << shift;
    float value;
    // memcpy keeps the bits as they are, so the result may be a NaN or an infinity.
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  // Up to `count` bytes, fewer where the input ends.
  std::string bytes(std::size_t count) {
    // offset_ never passes size_, so this never wraps: with 3 bytes left and count 10, 3 are
    // taken.
    const std::size_t taken = count < size_ - offset_ ? count : size_ - offset_;
    std::string text(reinterpret_cast<const char*>(data_ + offset_), taken);
    offset_ += taken;
    return text;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t offset_ = 0;
};

scene::CarList readCars(ByteReader& in, unsigned players) {
  scene::CarList cars;
  const unsigned count = in.byte() % 17u;
  for (unsigned i = 0; i < count; ++i) {
    const std::uint8_t choice = in.byte();
    if (choice == 0xff) {
      cars.emplace_back();
      continue;
    }
    // With 2 players, choice 7 gives 7 % 4 = 3, which is past players, so the car keeps kNobody.
    const unsigned which = choice % (players + 2);
    std::uint64_t pri = kNobody;
    if (which < players) pri = kFirstPlayer + which;
    if (which == players) pri = 0;
    cars.push_back(pluginsdk::host::Car{pri});
  }
  return cars;
}

}  // namespace

DrawPassInput decodeDrawPassInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  DrawPassInput input;
  pluginsdk::host::Scene& scene = input.replay.scene;

  const std::uint8_t flags = in.byte();
  scene.inReplay = (flags & 1) != 0;
  const unsigned players = in.byte() % 5u;
  const std::uint8_t view = in.byte();
  if (flags & 2) {
    std::uint64_t target = kNobody;
    if (view < players) target = kFirstPlayer + view;
    if (view == 0xff) target = 0;
    scene.camera = pluginsdk::host::Camera{target};
  }

  for (unsigned i = 0; i < players; ++i) {
    pluginsdk::host::Player player;
    player.hasCar = (in.byte() & 1) != 0;
    player.name = in.bytes(in.twoBytes() % 2048u);
    for (const scene::CameraSettingField& field : scene::kCameraSettingFields)
      player.camera.*field.member = in.floatBits();
    scene.players[kFirstPlayer + i] = std::move(player);
  }

  // The list is read even without flag bit 2, so later fields sit at the same place either way.
  scene::CarList cars = readCars(in, players);
  if (flags & 4) scene.event = pluginsdk::host::ReplayEvent{std::move(cars)};

  if (flags & 8) {
    const std::uint8_t beforeGet = in.byte();  // 0: never
    input.replay.carChanges.push_back(
        {pluginsdk::host::Operation::Get, beforeGet, readCars(in, players)});
  }
  if (flags & 16) input.faultSelector = in.twoBytes();
  return input;
}

}  // namespace quillmark::fuzz
