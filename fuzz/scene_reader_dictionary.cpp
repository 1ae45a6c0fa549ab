// Writes the scene reader's fuzz dictionary: the words of the scene format
// given in a file, and each camera setting's key from the field table, so a
// setting added to the table reaches the fuzzer with no second list to edit.
//   scene_reader_dictionary WORDS OUT

#include <cstdio>
#include <fstream>

#include "scene/camera_settings.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s WORDS OUT\n", argv[0]);
    return 2;
  }
  std::ifstream words(argv[1], std::ios::binary);
  if (!words) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << words.rdbuf();
  // A dictionary entry is a quoted string; the key is quoted again as JSON.
  for (const quillmark::scene::CameraSettingField& field : quillmark::scene::kCameraSettingFields)
    out << "\"\\\"" << field.key << "\\\"\"\n";
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
