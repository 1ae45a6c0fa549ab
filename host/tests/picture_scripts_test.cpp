// The Linux build's text, laid out by Pango: a name in every script a
// player's may be in drawn by a font the picture has, right to left where the
// script is, letters joined where they join. Windows draws with GDI+'s
// fonts, which hold fewer scripts (docs/windows.md).

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "canvas/recorded_frame.h"
#include "host/render/png_renderer.h"
#include "host/render/text_layout.h"
#include "host/tests/support/picture.h"

namespace quillmark::host::test {
namespace {

// Names in the other scripts a player's may be in, which the Linux build's
// fonts draw.
constexpr Name kOtherScripts[] = {
    {"CJK", "山田太郎 やまだ タロウ"}, {"Hangul", "김민준"}, {"Arabic", "مُحَمَّد"}, {"Hebrew", "דָּוִד"},
    {"Devanagari", "अर्जुन देवनागरी"},    {"Thai", "สมชาย"},
};

std::vector<Name> everyScript() {
  std::vector<Name> names(std::begin(kNamesEveryBuildDraws), std::end(kNamesEveryBuildDraws));
  names.insert(names.end(), std::begin(kOtherScripts), std::end(kOtherScripts));
  return names;
}

// Every name, in every script, is drawn by a font the picture has (no
// note), and shows, a row each.
TEST(PngPicture, DrawsANameInEveryScriptWithAFontThatHasIt) {
  constexpr int kRow = 30;
  canvas::FrameRecorder recorder(canvas::CanvasSize{320, kRow * 9 + 20});
  recorder.draw(canvas::SetColor{0, 0, 0, 120});
  recorder.draw(canvas::DrawRect{5, 5, 315, kRow * 9 + 15});
  recorder.draw(canvas::SetColor{225, 225, 225, 255});
  for (int row = 0; row < 9; ++row) {
    recorder.draw(canvas::SetPosition{15, 10 + kRow * row});
    recorder.draw(canvas::DrawString{everyScript()[row].text, 1, 1, true, false});
  }
  PictureNotes notes;
  const Picture picture = drawn(recorder.take(), "names-in-nine-scripts", &notes);
  EXPECT_EQ(notes.sentences(), std::vector<std::string>{});
  ASSERT_TRUE(picture.readable());
  for (int row = 0; row < 9; ++row) {
    EXPECT_GT(picture.lightPixels(15, 10 + kRow * row, 315, 10 + kRow * (row + 1)), 20)
        << everyScript()[row].script << " shows nothing";
  }
  TextLayout layout;
  for (const Name& name : everyScript()) {
    layout.layOut(name.text);
    EXPECT_EQ(layout.missing(), std::vector<char32_t>{}) << name.script;
  }
}

// Text in the other scripts is the size it measures, as Latin, Cyrillic and
// Greek are in both builds (png_picture_test.cpp).
TEST(PngPicture, TextInEveryScriptIsTheSizeItMeasures) {
  for (const Name& name : kOtherScripts) expectTextIsTheSizeItMeasures(name);
}

// Right-to-left scripts read from the right: of two texts that differ only
// in their first letter, the pictures differ at the right end.
TEST(PngPicture, DrawsRightToLeftScriptsFromTheRight) {
  struct Case {
    const char* script;
    const char* text;
    const char* firstLetterChanged;
    bool fromTheRight;
  };
  const Case cases[] = {
      {"Latin digits", "10000000", "00000000", false},
      {"Hebrew", "אבבבבבבב", "בבבבבבבב", true},
      {"Arabic", "تببببببب", "بببببببب", true},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.script);
    const auto picture = [&](const char* text, const std::string& name) {
      canvas::FrameRecorder recorder(canvas::CanvasSize{200, 30});
      recorder.draw(canvas::DrawString{text, 1, 1, false, false});
      return drawn(recorder.take(), std::string("order-") + each.script + name);
    };
    const Picture first = picture(each.text, "-first");
    const Picture other = picture(each.firstLetterChanged, "-other");
    ASSERT_TRUE(first.readable() && other.readable());
    int left = 200, right = -1, textRight = -1;
    for (int x = 0; x < 200; ++x) {
      for (int y = 0; y < 30; ++y) {
        if (first.lightPixels(x, y, x + 1, y + 1) > 0) textRight = std::max(textRight, x);
        const Rgb a = first.at(x, y), b = other.at(x, y);
        if (a.red != b.red || a.green != b.green || a.blue != b.blue) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    }
    ASSERT_GE(right, 0) << "the two texts draw alike";
    if (each.fromTheRight) {
      EXPECT_GT(left, textRight / 2) << "changed from x " << left << " to " << right;
    } else {
      EXPECT_LT(right, textRight / 2) << "changed from x " << left << " to " << right;
    }
  }
}

// Arabic letters join: a word of three is narrower than the letter alone
// three times, as the joined forms are narrower than the isolated one.
TEST(PngPicture, JoinsArabicLetters) {
  TextLayout layout;
  const double alone = layout.layOut("ب").width;
  const double word = layout.layOut("ببب").width;
  EXPECT_LT(word, 3 * alone * 0.8);
}

}  // namespace
}  // namespace quillmark::host::test
