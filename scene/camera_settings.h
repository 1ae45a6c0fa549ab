// The camera settings a scene gives each player: the scene file's key for
// each field of the record, in the record's order. What reads, writes or
// makes scenes goes through this one table, so a setting cannot be known to
// one of them and not the others.
#pragma once

#include <string_view>

#include "pluginsdk/records.h"

namespace quillmark::scene {

struct CameraSettingField {
  std::string_view key;  // in a player's "camera" object
  float ProfileCameraSettings::*member;
};

inline constexpr CameraSettingField kCameraSettingFields[] = {
    {"FOV", &ProfileCameraSettings::FOV},
    {"Height", &ProfileCameraSettings::Height},
    {"Angle", &ProfileCameraSettings::Angle},
    {"Distance", &ProfileCameraSettings::Distance},
    {"Stiffness", &ProfileCameraSettings::Stiffness},
    {"SwivelSpeed", &ProfileCameraSettings::SwivelSpeed},
    {"TransitionSpeed", &ProfileCameraSettings::TransitionSpeed},
};

}  // namespace quillmark::scene
