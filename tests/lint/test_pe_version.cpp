// The PE version reader: synthetic images, damaged ones, and the mingw-built
// fixture DLLs when the Windows build has made them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "lint/PeVersion.h"
#include "tests/lint/LintFixture.h"

namespace ordovan::lint {
namespace {

using testing::MakePe;
using testing::MakeVersionedPe;
using testing::Put16;
using testing::Put32;

TEST(PeVersion, ReadsTheFileVersionOfASyntheticImage) {
  const auto v = ReadPeFileVersion(MakeVersionedPe(6, 0, 2900, 5512));
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->Text(), "6.0.2900.5512");
  // Parts are unsigned 16-bit words.
  EXPECT_EQ(ReadPeFileVersion(MakeVersionedPe(1, 40000, 0, 65535))->Text(), "1.40000.0.65535");
}

TEST(PeVersion, GivesNothingForFilesWithoutAVersion) {
  std::string badSignature = sim::MakeVersionResource(1, 2, 3, 4);
  Put32(badSignature, 40, 0x12345678);  // the root block's signature
  std::string badKey = sim::MakeVersionResource(1, 2, 3, 4);
  badKey[6] = 'X';
  std::string pe32plus = MakeVersionedPe(1, 2, 3, 4);
  Put16(pe32plus, 0x58, 0x20B);  // the data directories then lie elsewhere
  std::string farHeader = MakeVersionedPe(1, 2, 3, 4);
  Put32(farHeader, 0x3C, 0x7FFFFFF0);
  std::string loopingDir = MakeVersionedPe(1, 2, 3, 4);
  Put32(loopingDir, 0x200 + 20, 0x80000000u);  // RT_VERSION points at the root again
  std::string hugeCount = MakeVersionedPe(1, 2, 3, 4);
  Put16(hugeCount, 0x200 + 14, 0xFFFF);
  std::string dataOutside = MakeVersionedPe(1, 2, 3, 4);
  Put32(dataOutside, 0x200 + 72, 0x9000);  // the data entry's address

  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text file", "Hello, this is no program at all, just some text to read."},
      {"no resource section", MakePe("")},
      {"bad root signature", MakePe(badSignature)},
      {"bad block key", MakePe(badKey)},
      {"PE32+ magic with PE32 layout", pe32plus},
      {"header offset past the end", farHeader},
      {"directory pointing at itself", loopingDir},
      {"entry count beyond the section", hugeCount},
      {"data outside every section", dataOutside},
  };
  for (const auto& c : cases) EXPECT_FALSE(ReadPeFileVersion(c.bytes).has_value()) << c.name;
}

TEST(PeVersion, EveryTruncationFailsCleanly) {
  const std::string pe = MakeVersionedPe(1, 2, 3, 4);
  for (size_t n = 0; n < pe.size(); ++n)
    EXPECT_FALSE(ReadPeFileVersion(pe.substr(0, n)).has_value()) << n;
  EXPECT_TRUE(ReadPeFileVersion(pe).has_value());
}

TEST(PeVersion, ReadsTheMingwFixtures) {
  const std::filesystem::path dir = std::filesystem::path(ORDOVAN_SOURCE_DIR) / "build/windows/fixtures";
  const struct {
    const char* file;
    const char* version;  // nullptr: none
  } cases[] = {{"ver_1_0_0_0.dll", "1.0.0.0"},         {"ver_2_0_0_0.dll", "2.0.0.0"},
               {"ver_1_40000_0_2.dll", "1.40000.0.2"}, {"ver_6_0_2900_5512.dll", "6.0.2900.5512"},
               {"comsrv.dll", "1.0.0.0"},              {"noversion.dll", nullptr},
               {"readme.txt", nullptr}};
  int seen = 0;
  for (const auto& c : cases) {
    std::ifstream in(dir / c.file, std::ios::binary);
    if (!in) continue;
    ++seen;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto v = ReadPeFileVersion(bytes);
    if (c.version) {
      ASSERT_TRUE(v.has_value()) << c.file;
      EXPECT_EQ(v->Text(), c.version) << c.file;
    } else {
      EXPECT_FALSE(v.has_value()) << c.file;
    }
  }
  if (seen == 0) GTEST_SKIP() << "no Windows build fixtures in " << dir;
}

}  // namespace
}  // namespace ordovan::lint
