// How the plugin's bytes are shown: ill-formed UTF-8 replaced exactly as the
// JSON library's own replacing writer would (an independent oracle), and
// control characters drawn as Control Pictures.

#include "text/utf8.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>
#include <string>

namespace quillmark::text {
namespace {

using namespace std::string_literals;

// What nlohmann's dump makes of the bytes with invalid UTF-8 replaced, read
// back as the string it encodes.
std::string oracle(const std::string& bytes) {
  const std::string dumped =
      nlohmann::json(bytes).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return nlohmann::json::parse(dumped).get<std::string>();
}

TEST(ValidUtf8, KnownCases) {
  struct Case {
    std::string bytes;
    std::string shown;
  };
  const std::string fffd = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"plain", "plain"},
      {"Zo\xC3\xAB \xE6\x97\xA5 \xF0\x9F\x9A\x97", "Zo\xC3\xAB \xE6\x97\xA5 \xF0\x9F\x9A\x97"},
      {"\xFF\xFE", fffd + fffd},             // bytes that start nothing, one mark each
      {"cut \xC3", "cut " + fffd},           // cut short at the end
      {"\xE6\x97x", fffd + "x"},             // cut short before a byte that starts afresh
      {"\xC0\xAF", fffd + fffd},             // an overlong form
      {"\xED\xA0\x80", fffd + fffd + fffd},  // a surrogate
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // past U+10FFFF
      {"a\0b"s, "a\0b"s},                               // NUL is text here; backends show it
  };
  for (const Case& each : cases) EXPECT_EQ(validUtf8(each.bytes), each.shown) << each.bytes;
}

TEST(ValidUtf8, AgreesWithTheJsonLibraryOnRandomBytes) {
  std::mt19937 random(7);
  // Mostly bytes near the edges of UTF-8's ranges, where decoders differ.
  const unsigned char interesting[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0,
                                       0xC1, 0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
  for (int round = 0; round < 20000; ++round) {
    std::string bytes(std::uniform_int_distribution<int>(0, 12)(random), '\0');
    for (char& c : bytes) {
      c = static_cast<char>(std::bernoulli_distribution(0.8)(random)
                                ? interesting[std::uniform_int_distribution<std::size_t>(
                                      0, std::size(interesting) - 1)(random)]
                                : std::uniform_int_distribution<int>(0, 255)(random));
    }
    ASSERT_EQ(validUtf8(bytes), oracle(bytes)) << ::testing::PrintToString(bytes);
  }
}

TEST(DrawableText, ControlCharactersBecomeTheirPictures) {
  EXPECT_EQ(drawableText("a\0b\n\x7F"s),
            "a\xE2\x90\x80"
            "b\xE2\x90\x8A\xE2\x90\xA1");
  EXPECT_EQ(drawableText("bad \xFF"), "bad \xEF\xBF\xBD");
  EXPECT_EQ(drawableText("Ada"), "Ada");
}

}  // namespace
}  // namespace quillmark::text
