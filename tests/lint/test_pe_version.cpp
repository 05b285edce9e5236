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
using testing::MakePeWith;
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

// A version block (VS_VERSIONINFO) with one field changed.
std::string BlockWith(size_t at, uint16_t value16) {
  std::string b = sim::MakeVersionResource(1, 2, 3, 4);
  Put16(b, at, value16);
  return b;
}

// Each rule of version.dll, as Ordovan calls it, on one changed image.
TEST(PeVersion, AnswersAsVersionDllDoes) {
  std::string badSignature = sim::MakeVersionResource(1, 2, 3, 4);
  Put32(badSignature, 40, 0x12345678);  // the root block's signature
  std::string otherKey = sim::MakeVersionResource(1, 2, 3, 4);
  otherKey[6] = 'X';
  std::string farHeader = MakeVersionedPe(1, 2, 3, 4);
  Put32(farHeader, 0x3C, 0x7FFFFFF0);
  std::string loopingDir = MakeVersionedPe(1, 2, 3, 4);
  Put32(loopingDir, 0x200 + 20, 0x80000000u);  // RT_VERSION points at the root again
  std::string hugeCount = MakeVersionedPe(1, 2, 3, 4);
  Put16(hugeCount, 0x200 + 14, 0xFFFF);
  std::string dataOutside = MakeVersionedPe(1, 2, 3, 4);
  Put32(dataOutside, 0x200 + 72, 0x9000);  // the data entry's address
  std::string tinyDirSize = MakeVersionedPe(1, 2, 3, 4);
  Put32(tinyDirSize, 0x58 + 96 + 20, 15);  // less than the root directory's header
  std::string rootDirSize = MakeVersionedPe(1, 2, 3, 4);
  Put32(rootDirSize, 0x58 + 96 + 20, 16);  // the root's header only: bounds nothing more
  std::string pastRaw = MakeVersionedPe(1, 2, 3, 4);
  Put32(pastRaw, 0x58 + 0xE0 + 16, 88 + 20);  // raw data ends inside the block
  std::string pastRawSignature = MakeVersionedPe(1, 2, 3, 4);
  Put32(pastRawSignature, 0x58 + 0xE0 + 16, 88 + 56);  // ... after the version words
  std::string sectionPastEnd = MakeVersionedPe(1, 2, 3, 4);
  Put32(sectionPastEnd, 0x58 + 0xE0 + 16, static_cast<uint32_t>(sectionPastEnd.size() - 0x200 + 1));
  // Room for 97 section headers: the resources moved to 0x2000, the headers
  // after the first all zero (empty sections).
  std::string maxSections = MakeVersionedPe(1, 2, 3, 4);
  maxSections = maxSections.substr(0, 0x200) + std::string(0x1E00, '\0') + maxSections.substr(0x200);
  Put32(maxSections, 0x58 + 60, 0x1000);         // size of the headers, below the section
  Put32(maxSections, 0x58 + 0xE0 + 20, 0x2000);  // the section's raw data
  Put16(maxSections, 0x46, 96);
  std::string manySections = maxSections;
  Put16(manySections, 0x46, 97);
  std::string unknownMagic = MakeVersionedPe(1, 2, 3, 4);
  Put16(unknownMagic, 0x58, 0x10C);
  std::string fewDirectories = MakeVersionedPe(1, 2, 3, 4);
  Put32(fewDirectories, 0x58 + 92, 2);  // no resource directory among them

  const struct {
    const char* name;
    std::string bytes;
    const char* version;  // nullptr: none
  } cases[] = {
      {"empty", "", nullptr},
      {"text file", "Hello, this is no program at all, just some text to read.", nullptr},
      {"no resource section", MakePe(""), nullptr},
      {"bad root signature", MakePe(badSignature), nullptr},
      {"key text is not compared", MakePe(otherKey), "1.2.3.4"},
      {"value of 16 bytes carries the version", MakePe(BlockWith(2, 16)), "1.2.3.4"},
      {"value of 12 bytes: the low part is zero", MakePe(BlockWith(2, 12)), "1.2.0.0"},
      {"value of 3 bytes: no whole signature", MakePe(BlockWith(2, 3)), nullptr},
      {"zero wLength: FE2X lands on the header", MakePe(BlockWith(0, 0)), "1.2.3.4"},
      {"wLength 40: FE2X lands on the signature", MakePe(BlockWith(0, 40)), nullptr},
      {"wLength 52: FE2X lands on the low part", MakePe(BlockWith(0, 52)), "1.2.22578.17734"},
      {"root typed text", MakePe(BlockWith(4, 1)), nullptr},
      {"name id 102 (launchers)", MakePeWith({{102, 0x409, sim::MakeVersionResource(1, 1, 0, 14)}}), nullptr},
      {"name ids 1 and 102", MakePeWith({{1, 0x409, sim::MakeVersionResource(5, 0, 0, 0)},
                                         {102, 0x409, sim::MakeVersionResource(1, 1, 0, 14)}}),
       "5.0.0.0"},
      {"English and Hungarian: the user's", MakePeWith({{1, 0x409, sim::MakeVersionResource(2, 0, 0, 0)},
                                                        {1, 0x40E, sim::MakeVersionResource(3, 0, 0, 0)}}),
       "3.0.0.0"},
      {"neutral first", MakePeWith({{1, 0x000, sim::MakeVersionResource(4, 0, 0, 0)},
                                    {1, 0x40E, sim::MakeVersionResource(3, 0, 0, 0)}}),
       "4.0.0.0"},
      {"Hungarian, neutral sublanguage", MakePeWith({{1, 0x00E, sim::MakeVersionResource(6, 0, 0, 0)},
                                                     {1, 0x409, sim::MakeVersionResource(2, 0, 0, 0)}}),
       "6.0.0.0"},
      {"English before others", MakePeWith({{1, 0x405, sim::MakeVersionResource(7, 0, 0, 0)},
                                            {1, 0x409, sim::MakeVersionResource(2, 0, 0, 0)}}),
       "2.0.0.0"},
      {"else the first", MakePeWith({{1, 0x407, sim::MakeVersionResource(8, 0, 0, 0)},
                                     {1, 0x405, sim::MakeVersionResource(7, 0, 0, 0)}}),
       "7.0.0.0"},
      {"declared resource size below 16", tinyDirSize, nullptr},
      {"declared resource size of 16", rootDirSize, "1.2.3.4"},
      {"data past its section's raw data reads as zeros", pastRaw, nullptr},
      {"raw data ending after the version words", pastRawSignature, "1.2.3.4"},
      {"a section's raw data past the end of the file", sectionPastEnd, nullptr},
      {"97 sections", manySections, nullptr},
      {"96 sections", maxSections, "1.2.3.4"},
      {"header offset past the end", farHeader, nullptr},
      {"directory pointing at itself", loopingDir, nullptr},
      {"entry count beyond the view", hugeCount, nullptr},
      {"data outside every section", dataOutside, nullptr},
      {"unknown optional header magic", unknownMagic, nullptr},
      {"two data directories only", fewDirectories, nullptr},
  };
  for (const auto& c : cases) {
    const auto v = ReadPeFileVersion(c.bytes);
    if (c.version) {
      ASSERT_TRUE(v.has_value()) << c.name;
      EXPECT_EQ(v->Text(), c.version) << c.name;
    } else {
      EXPECT_FALSE(v.has_value()) << c.name << ": read " << v->Text();
    }
  }
  // Another machine's languages pick another block.
  const std::string germanCzech = MakePeWith({{1, 0x407, sim::MakeVersionResource(8, 0, 0, 0)},
                                              {1, 0x405, sim::MakeVersionResource(7, 0, 0, 0)}});
  EXPECT_EQ(ReadPeFileVersion(germanCzech, ResourceLanguages{0x407, 0x407})->Text(), "8.0.0.0");
}

// version.dll maps the file as an image, which the loader refuses when a
// section's raw data runs past the end of the file: a file cut anywhere
// before the end of its resource section's raw data has no version.
TEST(PeVersion, ACutFileIsNoImage) {
  const std::string pe = MakeVersionedPe(1, 2, 3, 4);
  for (size_t n = 0; n < pe.size(); ++n) EXPECT_FALSE(ReadPeFileVersion(pe.substr(0, n)).has_value()) << n;
  EXPECT_EQ(ReadPeFileVersion(pe)->Text(), "1.2.3.4");
  // Bytes after the last section's raw data are no part of the image.
  EXPECT_EQ(ReadPeFileVersion(pe + std::string(5000, '\x5A'))->Text(), "1.2.3.4");
  // Past the section's pages the image ends: a directory read there fails.
  std::string far = pe;
  Put32(far, 0x200 + 20, 0x80000000u | 0x2000);  // RT_VERSION's directory beyond the section
  far.resize(0x200 + 0x2000 + 8, '\0');
  EXPECT_FALSE(ReadPeFileVersion(far).has_value());
}

// A source that counts what is read.
class CountingSource : public ByteSource {
 public:
  explicit CountingSource(const std::string& s) : s_(s) {}
  uint64_t Size() const override { return s_.size(); }
  bool Read(uint64_t at, size_t n, std::string& out) override {
    if (at > s_.size() || n > s_.size() - at) return false;
    bytes += n;
    ++reads;
    out.assign(s_, static_cast<size_t>(at), n);
    return true;
  }
  uint64_t bytes = 0;
  int reads = 0;

 private:
  const std::string& s_;
};

TEST(PeVersion, ReadsAFewBoundedPiecesOfALargeFile) {
  // 8 MB of section data after the resources.
  std::string pe = MakeVersionedPe(1, 2, 3, 4);
  pe.resize(8u << 20, '\x5A');
  CountingSource source(pe);
  ASSERT_EQ(ReadPeFileVersion(source)->Text(), "1.2.3.4");
  EXPECT_LE(source.bytes, 64000u + 16 * 4096u);
  EXPECT_LE(source.reads, 8);
}

TEST(PeVersion, ReadsA16BitImage) {
  // MZ, an NE header at 0x40 with its resource table at 0x80 (shift 4), the
  // version resource (type 0x8010, name 0x8001) at 0x100, 16-bit form.
  std::string ne(0x100, '\0');
  ne[0] = 'M', ne[1] = 'Z';
  Put32(ne, 0x3C, 0x40);
  ne[0x40] = 'N', ne[0x41] = 'E';
  Put16(ne, 0x40 + 0x24, 0x40);       // resource table, from the NE header
  Put16(ne, 0x40 + 0x26, 0x40 + 30);  // resident names follow it
  Put16(ne, 0x80, 4);                 // shift
  Put16(ne, 0x82, 0x8010);
  Put16(ne, 0x84, 1);
  Put16(ne, 0x8A, 0x100 >> 4);  // offset
  Put16(ne, 0x8C, 80 >> 4);     // length
  Put16(ne, 0x90, 0x8001);
  std::string block;
  Put16(block, 0, 72);
  Put16(block, 2, 52);
  block += "VS_VERSION_INFO";
  block.resize(20, '\0');
  Put32(block, 20, 0xFEEF04BDu);
  Put32(block, 28, (9u << 16) | 8u);
  Put32(block, 32, (7u << 16) | 6u);
  block.resize(80, '\0');
  const auto v = ReadPeFileVersion(ne + block);
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->Text(), "9.8.7.6");
  EXPECT_FALSE(ReadPeFileVersion(ne + block.substr(0, 8)).has_value());
}

TEST(PeVersion, ReadsTheMingwFixtures) {
  // The shipped build's fixtures, or the 64-bit test vehicle's.
  const std::filesystem::path root = std::filesystem::path(ORDOVAN_SOURCE_DIR) / "build";
  const struct {
    const char* file;
    const char* version;  // nullptr: none
  } cases[] = {{"ver_1_0_0_0.dll", "1.0.0.0"},         {"ver_2_0_0_0.dll", "2.0.0.0"},
               {"ver_1_40000_0_2.dll", "1.40000.0.2"}, {"ver_6_0_2900_5512.dll", "6.0.2900.5512"},
               {"comsrv.dll", "1.0.0.0"},              {"noversion.dll", nullptr},
               {"readme.txt", nullptr}};
  int seen = 0;
  for (const char* build : {"windows", "windows-x64"}) {
    const std::filesystem::path dir = root / build / "fixtures";
    for (const auto& c : cases) {
      std::ifstream in(dir / c.file, std::ios::binary);
      if (!in) continue;
      ++seen;
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const auto v = ReadPeFileVersion(bytes);
      if (c.version) {
        ASSERT_TRUE(v.has_value()) << build << " " << c.file;
        EXPECT_EQ(v->Text(), c.version) << build << " " << c.file;
      } else {
        EXPECT_FALSE(v.has_value()) << build << " " << c.file;
      }
    }
  }
  if (seen == 0) GTEST_SKIP() << "no Windows build fixtures in " << root;
}

}  // namespace
}  // namespace ordovan::lint
