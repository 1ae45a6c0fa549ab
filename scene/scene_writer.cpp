#include "scene/scene_writer.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>

#include "canvas/shown_text.h"
#include "scene/camera_settings.h"

namespace quillmark::scene {

namespace {

// Keys in the order a person reads a scene: what is shown, then who.
using Json = nlohmann::ordered_json;
using pluginsdk::host::Operation;

Json setting(float value) {
  if (std::isnan(value)) {
    // The sign and payload of a NaN survive only as bits.
    char bits[11];
    std::snprintf(bits, sizeof bits, "0x%08X", std::bit_cast<std::uint32_t>(value));
    return Json{{"bits", bits}};
  }
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // A double holds every float exactly, and the JSON text holds the double
  // exactly (-0 as -0.0, subnormals too).
  return static_cast<double>(value);
}

Json name(const std::string& bytes) {
  if (canvas::validUtf8(bytes) == bytes) return bytes;
  Json values = Json::array();
  for (char c : bytes) values.push_back(static_cast<unsigned char>(c));
  return values;
}

class Writer {
 public:
  explicit Writer(const pluginsdk::host::Scene& scene) {
    const std::size_t digits = std::to_string(scene.players.size()).size();
    std::size_t number = 0;
    for (const auto& [handle, player] : scene.players) {
      std::string id = std::to_string(++number);
      while (id.size() < digits) id.insert(id.begin(), '0');
      ids_[handle] = std::string("p").append(id);
    }
  }

  // The id of the player the handle names, or null.
  Json reference(std::uint64_t handle) const {
    const auto found = ids_.find(handle);
    return found == ids_.end() ? Json(nullptr) : Json(found->second);
  }

  Json cars(const CarList& list) const {
    Json made = Json::array();
    for (const auto& car : list) {
      made.push_back(car ? Json{{"player", reference(car->pri)}} : Json(nullptr));
    }
    return made;
  }

  Json players(const pluginsdk::host::Scene& scene) const {
    Json made = Json::object();
    for (const auto& [handle, player] : scene.players) {
      Json each = Json::object();
      each["name"] = name(player.name);
      if (!player.hasCar) each["car"] = false;
      Json camera = Json::object();
      for (const CameraSettingField& field : kCameraSettingFields) {
        camera[std::string(field.key)] = setting(player.camera.*field.member);
      }
      each["camera"] = std::move(camera);
      made[ids_.at(handle)] = std::move(each);
    }
    return made;
  }

 private:
  std::map<std::uint64_t, std::string> ids_;
};

}  // namespace

std::string sceneText(const ReplayScene& replay) {
  const pluginsdk::host::Scene& scene = replay.scene;
  const Writer writer(scene);
  Json document = Json::object();
  document["replay"] = scene.inReplay;
  document["camera"] = scene.camera
                           ? Json{{"view_target", writer.reference(scene.camera->viewTarget)}}
                           : Json(nullptr);
  if (scene.event) {
    Json event = Json::object();
    event["cars"] = writer.cars(scene.event->cars);
    if (!replay.carChanges.empty()) {
      Json changes = Json::array();
      for (const CarListChange& change : replay.carChanges) {
        changes.push_back(
            Json{{"before", std::string(pluginsdk::host::operationName(change.before))},
                 {"nth", change.nth},
                 {"cars", writer.cars(change.cars)}});
      }
      event["changes"] = std::move(changes);
    }
    document["event"] = std::move(event);
  } else {
    document["event"] = nullptr;
  }
  document["players"] = writer.players(scene);
  document["canvas"] = Json::array({replay.canvas.width, replay.canvas.height});
  return document.dump(2) + "\n";
}

}  // namespace quillmark::scene
