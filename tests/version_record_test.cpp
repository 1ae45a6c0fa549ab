// The Windows version record of the module, a part of the file only a DLL
// has: built into the loader tests of the Windows build alone.

#include <windows.h>
//
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmark::test {
namespace {

const std::string kModulePath = QUILLMARK_MODULE_PATH;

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

TEST_F(VersionRecordTest, FixedPartNamesVersion1_0_0_26) {
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(record.data(), "\\", &value, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, (1u << 16) | 0u);
  EXPECT_EQ(fixed->dwFileVersionLS, (0u << 16) | 26u);
  EXPECT_EQ(fixed->dwProductVersionMS, (1u << 16) | 0u);
  EXPECT_EQ(fixed->dwProductVersionLS, (0u << 16) | 26u);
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
  EXPECT_EQ(text("FileVersion"), "1.0.0.26");
  EXPECT_EQ(text("ProductVersion"), "1.0.0.26");
  EXPECT_EQ(text("ProductName"), "Quillmark");
}

}  // namespace
}  // namespace quillmark::test
