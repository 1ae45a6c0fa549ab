#include "scene/scene_writer.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "scene/camera_settings.h"
#include "text/utf8.h"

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
  if (text::validUtf8(bytes) == bytes) return bytes;
  Json values = Json::array();
  for (char c : bytes) values.push_back(static_cast<unsigned char>(c));
  return values;
}

class Writer {
 public:
  // Ids over every player the replay has at any frame, in the order of
  // their handles, as the reader numbers them.
  explicit Writer(const ReplayScene& replay) {
    std::set<std::uint64_t> handles;
    for (const auto& [handle, player] : replay.scene.players) handles.insert(handle);
    for (const TimelineEntry& entry : replay.timeline) {
      for (const auto& [handle, player] : entry.players) handles.insert(handle);
    }
    const std::size_t digits = std::to_string(handles.size()).size();
    std::size_t number = 0;
    for (const std::uint64_t handle : handles) {
      std::string id = std::to_string(++number);
      while (id.size() < digits) id.insert(id.begin(), '0');
      ids_[handle] = std::string("p").append(id);
    }
  }

  // The id of the player the handle names among the players there are so
  // far, or null.
  Json reference(std::uint64_t handle) const {
    return present_.count(handle) != 0 ? Json(ids_.at(handle)) : Json(nullptr);
  }

  Json cars(const CarList& list) const {
    Json made = Json::array();
    for (const auto& car : list) {
      made.push_back(car ? Json{{"player", reference(car->pri)}} : Json(nullptr));
    }
    return made;
  }

  // Writes the players and makes them the ones later references may name.
  Json players(const std::map<std::uint64_t, pluginsdk::host::Player>& players) {
    Json made = Json::object();
    for (const auto& [handle, player] : players) {
      Json each = Json::object();
      each["name"] = name(player.name);
      if (!player.hasCar) each["car"] = false;
      Json camera = Json::object();
      for (const CameraSettingField& field : kCameraSettingFields) {
        camera[std::string(field.key)] = setting(player.camera.*field.member);
      }
      each["camera"] = std::move(camera);
      made[ids_.at(handle)] = std::move(each);
      present_.insert(handle);
    }
    return made;
  }

  Json camera(const std::optional<pluginsdk::host::Camera>& camera) const {
    return camera ? Json{{"view_target", reference(camera->viewTarget)}} : Json(nullptr);
  }

  // A scene without an event has no car-list changes written, as none
  // would apply.
  Json event(const std::optional<pluginsdk::host::ReplayEvent>& event,
             const CarListChanges& carChanges) const {
    if (!event) return nullptr;
    Json made = Json::object();
    made["cars"] = cars(event->cars);
    if (!carChanges.empty()) {
      Json changes = Json::array();
      for (const CarListChange& change : carChanges) {
        changes.push_back(
            Json{{"before", std::string(pluginsdk::host::operationName(change.before))},
                 {"nth", change.nth},
                 {"cars", cars(change.cars)}});
      }
      made["changes"] = std::move(changes);
    }
    return made;
  }

 private:
  std::map<std::uint64_t, std::string> ids_;
  std::set<std::uint64_t> present_;
};

}  // namespace

std::string sceneText(const ReplayScene& replay) {
  const pluginsdk::host::Scene& scene = replay.scene;
  Writer writer(replay);
  // The players first, in the writer, so that what follows may name them;
  // in the text after the rest, as a person reads a scene.
  Json players = writer.players(scene.players);
  Json document = Json::object();
  document["replay"] = scene.inReplay;
  document["camera"] = writer.camera(scene.camera);
  document["event"] = writer.event(scene.event, replay.carChanges);
  document["players"] = std::move(players);
  document["canvas"] = Json::array({replay.canvas.width, replay.canvas.height});
  if (!replay.timeline.empty()) {
    Json timeline = Json::array();
    for (const TimelineEntry& entry : replay.timeline) {
      Json each = Json::object();
      each["frame"] = entry.frame;
      Json added = entry.players.empty() ? Json() : writer.players(entry.players);
      if (entry.inReplay) each["replay"] = *entry.inReplay;
      if (entry.camera) each["camera"] = writer.camera(*entry.camera);
      if (entry.event) each["event"] = writer.event(entry.event->event, entry.event->carChanges);
      if (!entry.players.empty()) each["players"] = std::move(added);
      timeline.push_back(std::move(each));
    }
    document["timeline"] = std::move(timeline);
  }
  return document.dump(2) + "\n";
}

}  // namespace quillmark::scene
