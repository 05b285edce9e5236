// File versions: the version block of a file, version texts and order.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "components/Versions.h"
#include "tests/scenario/test_pass_fixture.h"

namespace ordovan {
namespace {

using test::PassBench;

// Tests file version handling. ParseVersion turns a text into four parts: the leading parts fill
// Major, Minor and Build, and the remainder goes to Revision. IsOlderVersion compares two versions
// part by part. ReadFileVersion and ReadFixedFileInfo read a file's fixed version block through
// the platform's version port. The tests use PassBench or a FakeMachine whose version resources
// they build with MakeVersionResource. One test wraps the port to record the buffer lengths it is
// asked for.
TEST(ParseVersion, RemainderLandsInRevision) {
  struct Case {
    const char* text;
    int32_t parts[4];
    const char* versionText;
  } cases[] = {
      {"1.2.3.4", {1, 2, 3, 4}, "1.2.3.4"},
      {"5.1", {5, 0, 0, 1}, "5.0.0.1"},
      {"7", {0, 0, 0, 7}, "0.0.0.7"},
      {"", {0, 0, 0, 0}, "0.0.0.0"},
      {"1.2.3.4.5", {1, 2, 3, 4}, "1.2.3.4"},
      {"1.2.3.4.6", {1, 2, 3, 5}, "1.2.3.5"},
      {"6.0.2900.5512", {6, 0, 2900, 5512}, "6.0.2900.5512"},
      {"01. 2.x3.4", {1, 2, 0, 4}, "1.2.0.4"},
      {"abc", {0, 0, 0, 0}, "0.0.0.0"},
      {"1.2.", {1, 2, 0, 0}, "1.2.0.0"},
  };
  for (const Case& c : cases) {
    std::optional<VersionInfo> v = ParseVersion(c.text);
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_EQ(v->Major, c.parts[0]) << c.text;
    EXPECT_EQ(v->Minor, c.parts[1]) << c.text;
    EXPECT_EQ(v->Build, c.parts[2]) << c.text;
    EXPECT_EQ(v->Revision, c.parts[3]) << c.text;
    EXPECT_EQ(v->Text, c.versionText) << c.text;
    // A version parsed from text has no file behind it, so Size stays 0.
    EXPECT_EQ(v->Size, 0) << c.text;
  }
}

TEST(ParseVersion, PartTooLargeIsAnOverflow) {
  // Each text overflows in one part: 3000000000 is beyond int32, as is 99999999999. The remainder
  // 2147483647.5 rounds past the int32 maximum.
  for (const char* text : {"3000000000.0.0.0", "1.2.3.99999999999", "1.2.3.2147483647.5"})
    EXPECT_FALSE(ParseVersion(text).has_value()) << text;
}

// Builds a version from four parts, leaving Text and Size at their defaults.
VersionInfo V(int32_t a, int32_t b, int32_t c, int32_t d) {
  VersionInfo v;
  v.Major = a;
  v.Minor = b;
  v.Build = c;
  v.Revision = d;
  return v;
}

TEST(IsOlderVersion, ComparesPartsInOrder) {
  struct Case {
    VersionInfo installed, required;
    bool older;
  } cases[] = {
      {V(9, 0, 0, 0), V(10, 0, 0, 0), true},
      {V(10, 0, 0, 0), V(9, 0, 0, 0), false},
      {V(5, 1, 0, 0), V(5, 0, 9, 9), false},
      {V(1, 2, 3, 4), V(1, 2, 3, 4), false},
      {V(1, 2, 3, 4), V(1, 2, 3, 5), true},
      {V(1, 2, 3, 4), V(1, 2, 4, 0), true},
      {V(1, 2, 9, 9), V(1, 3, 0, 0), true},
      {V(1, 2, 3, 5), V(1, 2, 3, 4), false},
  };
  for (const Case& c : cases) {
    VersionInfo i = c.installed;
    // Text and Size are set to unrelated values to show that only the four numeric parts take part
    // in the comparison.
    i.Text = "ignored";
    i.Size = 99;
    EXPECT_EQ(IsOlderVersion(i, c.required), c.older)
        << c.installed.Major << "." << c.installed.Minor << "." << c.installed.Build << "."
        << c.installed.Revision;
  }
}

TEST(ReadFileVersion, ReadsTheFileVersionFromTheRootBlock) {
  PassBench b;
  struct Case {
    uint16_t parts[4];
    const char* text;
  } cases[] = {
      {{6, 0, 2900, 5512}, "6.0.2900.5512"},
      {{1, 40000, 65535, 0}, "1.40000.65535.0"},
  };
  // The same path is added again for each case; the check below needs the newest values to be the
  // ones read.
  for (const Case& c : cases) {
    b.m.AddVersionedFile("C:\\T\\V.DLL", c.parts[0], c.parts[1], c.parts[2], c.parts[3],
                         std::string(1234, 'x'));
    VersionInfo v;
    ASSERT_TRUE(ReadFileVersion(b.run, "C:\\T\\V.DLL", v));
    EXPECT_EQ(v.Major, c.parts[0]);
    EXPECT_EQ(v.Minor, c.parts[1]);
    EXPECT_EQ(v.Build, c.parts[2]);
    EXPECT_EQ(v.Revision, c.parts[3]);
    EXPECT_EQ(v.Text, c.text);
    // The Size checked here is 1234, the length of the content passed to AddVersionedFile.
    EXPECT_EQ(v.Size, 1234);
  }
}

TEST(ReadFileVersion, NoVersionGivesZerosAndSizeMinusOne) {
  PassBench b;
  b.m.AddFile("C:\\T\\README.TXT", "plain text");
  // A block whose signature is wrong is no version either.
  std::string bad = sim::MakeVersionResource(1, 2, 3, 4);
  // Finds the block's signature bytes and zeroes the first one, so the block is present but not
  // valid.
  size_t sig = bad.find(std::string("\xBD\x04\xEF\xFE", 4));
  ASSERT_NE(sig, std::string::npos);
  bad[sig] = 0;
  b.m.AddFile("C:\\T\\BAD.DLL", "x").VersionResource = bad;
  for (const char* path : {"C:\\T\\README.TXT", "C:\\T\\MISSING.DLL", "C:\\T\\BAD.DLL"}) {
    VersionInfo v = V(9, 9, 9, 9);
    EXPECT_FALSE(ReadFileVersion(b.run, path, v)) << path;
    EXPECT_EQ(v.Text, "0.0.0.0") << path;
    EXPECT_EQ(v.Major + v.Minor + v.Build + v.Revision, 0) << path;
    EXPECT_EQ(v.Size, -1) << path;
  }
}

// Records the length that GetFileVersionInfoA is asked for.
class RecordingVersions : public VersionsPort {
 public:
  explicit RecordingVersions(VersionsPort& inner) : inner_(inner) {}
  uint32_t GetFileVersionInfoSizeA(const std::string& path) override {
    return inner_.GetFileVersionInfoSizeA(path);
  }
  bool GetFileVersionInfoA(const std::string& path, uint32_t length, std::string& buffer) override {
    asked.push_back(length);
    return inner_.GetFileVersionInfoA(path, length, buffer);
  }
  bool VerQueryRootValue(const std::string& buffer, std::string& value) override {
    return inner_.VerQueryRootValue(buffer, value);
  }
  // The lengths in call order, one per GetFileVersionInfoA call.
  std::vector<uint32_t> asked;

 private:
  VersionsPort& inner_;
};

TEST(ReadFixedFileInfo, LargeResourceIsReadUpTo64000Bytes) {
  sim::FakeMachine m;
  RecordingVersions versions(m);
  // The recording port takes the version slot, while every other slot goes to the fake machine.
  Platform pf{m, m, m, m, m, m, versions, m, m, m, m, m};
  ordovan::Session run(pf);
  m.AddFile("C:\\T\\BIG.DLL", "x").VersionResource =
      sim::MakeVersionResource(2, 0, 0, 1) + std::string(70000, '\0');
  m.AddVersionedFile("C:\\T\\SMALL.DLL", 1, 0, 0, 0);

  std::string block = ReadFixedFileInfo(run, "C:\\T\\BIG.DLL");
  // Even with over 70000 trailing bytes, the result is exactly one fixed block long.
  ASSERT_EQ(block.size(), kFixedFileInfoSize);
  VersionInfo v;
  EXPECT_TRUE(ReadFileVersion(run, "C:\\T\\BIG.DLL", v));
  EXPECT_EQ(v.Text, "2.0.0.1");
  ReadFixedFileInfo(run, "C:\\T\\SMALL.DLL");
  // Three reads: BIG through ReadFixedFileInfo, BIG again through ReadFileVersion, then SMALL. The
  // first asks for 64000 bytes, the cap, and the SMALL read asks for exactly its resource's size.
  ASSERT_EQ(versions.asked.size(), 3u);
  EXPECT_EQ(versions.asked[0], 64000u);
  EXPECT_EQ(versions.asked[2], sim::MakeVersionResource(1, 0, 0, 0).size());

  // A file with no version resource yields a zero-filled block of the full size instead of an
  // empty string.
  EXPECT_EQ(ReadFixedFileInfo(run, "C:\\T\\NONE.DLL"), std::string(kFixedFileInfoSize, '\0'));
}

}  // namespace
}  // namespace ordovan
