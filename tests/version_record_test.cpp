// The Windows version record of the module, a part of the file only a DLL
// has: built into the loader tests of the Windows build alone.

#include <windows.h>
//
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace quillmark::test {
namespace {

const std::string kModulePath = QUILLMARK_MODULE_PATH;
// The project's version, "major.minor.patch.tweak", as CMake has it.
const std::string kVersion = QUILLMARK_VERSION;

// The version's four numbers as the fixed part holds them: two to a word,
// the first in the high half.
std::vector<DWORD> versionWords() {
  std::vector<DWORD> parts;
  std::istringstream text(kVersion);
  for (std::string part; std::getline(text, part, '.');) parts.push_back(std::stoul(part));
  if (parts.size() != 4) return {};
  return {(parts[0] << 16) | parts[1], (parts[2] << 16) | parts[3]};
}

// What Explorer shows for the file, read through the Windows version API.
class VersionRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(kModulePath.c_str(), &ignored);
    ASSERT_NE(size, 0u) << kModulePath << " has no version record";
    record.resize(size);
    ASSERT_TRUE(GetFileVersionInfoA(kModulePath.c_str(), 0, size, record.data()));
  }

  std::string text(const char* key) {
    const std::string path = std::string("\\StringFileInfo\\041404b0\\") + key;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(record.data(), path.c_str(), &value, &length) || length == 0) {
      return "(no " + path + ")";
    }
    return static_cast<const char*>(value);
  }

  std::vector<char> record;
};

TEST_F(VersionRecordTest, FixedPartNamesTheVersion) {
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(record.data(), "\\", &value, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  const std::vector<DWORD> words = versionWords();
  ASSERT_EQ(words.size(), 2u) << kVersion << " is not four numbers";
  EXPECT_EQ(fixed->dwFileVersionMS, words[0]);
  EXPECT_EQ(fixed->dwFileVersionLS, words[1]);
  EXPECT_EQ(fixed->dwProductVersionMS, words[0]);
  EXPECT_EQ(fixed->dwProductVersionLS, words[1]);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
}

TEST_F(VersionRecordTest, TranslationIsNorwegianBokmalInUnicode) {
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(record.data(), "\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  const auto* pair = static_cast<const WORD*>(value);
  EXPECT_EQ(pair[0], 0x0414);
  EXPECT_EQ(pair[1], 1200);
}

TEST_F(VersionRecordTest, StringTableNamesTheFileAndItsVersion) {
  EXPECT_EQ(text("InternalName"), "Quillmark.dll");
  EXPECT_EQ(text("OriginalFilename"), "Quillmark.dll");
  EXPECT_EQ(text("FileVersion"), kVersion);
  EXPECT_EQ(text("ProductVersion"), kVersion);
  EXPECT_EQ(text("ProductName"), "Quillmark");
}

}  // namespace
}  // namespace quillmark::test
