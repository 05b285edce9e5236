// The byte comparison of the full check, with its list entry and progress.
#include <gtest/gtest.h>

#include <string>

#include "components/BinaryCheck.h"
#include "tests/scenario/test_pass_fixture.h"
#include "ui/CheckWindow.h"

namespace ordovan {
namespace {

using test::PassBench;

const char* const kInstalled = "C:\\WINDOWS\\system32\\X.DLL";
const char* const kStored = "C:\\PROD\\APP\\INSTALL\\X.DLL";

// Byte i is i*7+3 cut to a char, so the content varies along the file and two calls of the same
// length give equal strings.
std::string Bytes(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + 3);
  return s;
}

TEST(BinaryCheck, ComparesInBlocksAndShowsProgress) {
  const std::string big = Bytes(10000);
  std::string lastChanged = big;
  lastChanged.back() ^= 1;
  std::string firstChanged = Bytes(100000);
  firstChanged[0] ^= 1;
  std::string seventeenthChanged = Bytes(100000);
  // Offset 16*4096+10 lies in the 17th 4096-byte block, so the progress value stops at 17*4096.
  seventeenthChanged[16 * 4096 + 10] ^= 1;
  // Larger than any single read: the blocks are compared one by one all the
  // same, across the reads and into the last, partial block.
  const size_t kLarge = 2621440 + 3 * 4096 + 100;
  // kLarge is 640 whole blocks plus three more and 100 bytes, so its last block is partial.
  std::string largeLastChanged = Bytes(kLarge);
  largeLastChanged.back() ^= 1;
  std::string largeMiddleChanged = Bytes(kLarge);
  // Offset 300*4096+4095 is the last byte of block 301, so the comparison stops with a value of
  // 301*4096.
  largeMiddleChanged[300 * 4096 + 4095] ^= 1;
  std::string shortLastChanged = Bytes(3 * 4096 + 100);
  // 3*4096 is the first byte of the partial fourth block, so the whole length is counted before
  // the difference is found.
  shortLastChanged[3 * 4096] ^= 1;
  // max is the bar's maximum after the call and value its position; a difference stops the bar at
  // the end of the block that holds it, as the 4096 of the first-byte case shows.
  struct Case {
    const char* name;
    std::string installed, stored;
    ByteCheck result;
    double max, value;
  } cases[] = {
      {"identical 10000 bytes", big, big, ByteCheck::Same, 10000, 10000},
      {"last byte differs", lastChanged, big, ByteCheck::BytesDiffer, 10000, 10000},
      {"first byte of a large file differs", firstChanged, Bytes(100000), ByteCheck::BytesDiffer, 100000, 4096},
      {"one block exactly", Bytes(4096), Bytes(4096), ByteCheck::Same, 4096, 4096},
      {"difference in the 17th block stops after it", seventeenthChanged, Bytes(100000), ByteCheck::BytesDiffer, 100000,
       17 * 4096},
      {"two empty files", "", "", ByteCheck::Same, 0, 0},
      {"partial last block of one read differs", shortLastChanged, Bytes(3 * 4096 + 100), ByteCheck::BytesDiffer,
       3 * 4096 + 100, 3 * 4096 + 100},
      {"large identical files", Bytes(kLarge), Bytes(kLarge), ByteCheck::Same, kLarge, kLarge},
      {"partial last block of a large file differs", largeLastChanged, Bytes(kLarge), ByteCheck::BytesDiffer, kLarge,
       kLarge},
      {"last byte of block 301 of a large file differs", largeMiddleChanged, Bytes(kLarge), ByteCheck::BytesDiffer,
       kLarge, 301 * 4096},
  };
  // Each case gets a fresh bench, so the list, the bar and the repaint counts start empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PassBench b;
    b.m.AddFile(kInstalled, c.installed);
    b.m.AddFile(kStored, c.stored);
    EXPECT_EQ(CompareWithStoredCopy(b.run, "X.DLL", kInstalled, kStored), c.result);
    auto& bar = b.run.Window().Progress();
    EXPECT_EQ(bar.Max(), c.max);
    EXPECT_EQ(bar.Value(), c.value);
    // A comparison that reaches the bytes adds one list entry, the name with a leading space, and
    // repaints the list exactly once.
    EXPECT_EQ(b.Items(Control::CheckList), std::vector<std::string>{" X.DLL"});
    EXPECT_GE(b.m.windowRepaints, 1);
    EXPECT_EQ(b.m.repaints[Control::CheckList], 1);
  }
}

TEST(BinaryCheck, ProgressMovesPerWholePercentAcrossLargeReads) {
  // About eight blocks per percent: every whole percent is shown, once, in
  // order, whatever size the reads have.
  const size_t length = 3 * 1048576 + 1000;
  // 3 MiB plus 1000 bytes is 769 blocks, about 7.7 per percent, so no step can skip a percent.
  PassBench b;
  b.run.state.Verbose = true;
  b.run.Prepare([](RunSetup& s) { s.FullCheck = true; });
  b.run.Window().ArrangeControls();  // the check window of a full check, bar shown
  b.m.AddFile(kInstalled, Bytes(length));
  b.m.AddFile(kStored, Bytes(length));
  ASSERT_EQ(CompareWithStoredCopy(b.run, "X.DLL", kInstalled, kStored), ByteCheck::Same);
  std::vector<std::string> shown;
  // Empty texts and consecutive repeats are dropped, leaving one entry per visible change.
  for (const ProgressPaint& p : b.m.progressPaints)
    if (!p.Text.empty() && (shown.empty() || shown.back() != p.Text)) shown.push_back(p.Text);
  std::vector<std::string> expected;
  for (int percent = 0; percent <= 100; ++percent) expected.push_back(std::to_string(percent) + " %");
  ASSERT_GE(shown.size(), expected.size());
  // Only the tail is compared, so texts shown before the comparison do not matter; it must read 0
  // % to 100 % in order.
  EXPECT_EQ(std::vector<std::string>(shown.end() - expected.size(), shown.end()), expected);
  EXPECT_EQ(b.run.Window().Progress().Value(), length);
}

TEST(SameBytes, FindsADifferenceAtEveryPlaceOfTheWideStepsAndTheTail) {
  // Lengths around the 16- and 64-byte steps, at a misaligned start too: a
  // single flipped bit at any position must be seen, and equal bytes must
  // compare equal.
  const std::string base = Bytes(4096 + 64 + 3);
  for (size_t offset : {0u, 1u, 3u}) {
    for (size_t n : {0u, 1u, 15u, 16u, 17u, 63u, 64u, 65u, 127u, 128u, 200u, 4095u, 4096u}) {
      const char* a = base.data() + offset;
      std::string other = base;
      // With n at 0 the bytes compare equal and the inner loop runs no step.
      EXPECT_TRUE(SameBytes(a, other.data() + offset, n)) << "n=" << n << " offset=" << offset;
      for (size_t at = 0; at < n; ++at) {
        // The top bit is flipped and then restored, so each position is tested alone and other
        // matches base again for the next step.
        other[offset + at] ^= 0x80;
        EXPECT_FALSE(SameBytes(a, other.data() + offset, n))
            << "n=" << n << " offset=" << offset << " at=" << at;
        other[offset + at] ^= 0x80;
      }
      // Bytes just past the end do not count.
      if (offset + n < other.size()) {
        other[offset + n] ^= 1;
        EXPECT_TRUE(SameBytes(a, other.data() + offset, n)) << "n=" << n << " past the end";
      }
    }
  }
}

TEST(BinaryCheck, EarlyResultsReadNothingAndListNothing) {
  struct Case {
    const char* name;
    bool installed, stored;
    uint32_t installedAttributes;
    size_t installedLength;
    ByteCheck result;
  } cases[] = {
      {"stored copy missing", true, false, kAttrArchive, 10, ByteCheck::FileMissing},
      {"installed file missing", false, true, kAttrArchive, 10, ByteCheck::FileMissing},
      {"installed file hidden", true, true, kAttrHidden, 10, ByteCheck::FileMissing},
      {"installed file system", true, true, kAttrSystem, 10, ByteCheck::FileMissing},
      {"lengths differ", true, true, kAttrArchive, 11, ByteCheck::LengthsDiffer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PassBench b;
    // AddFile returns the new entry, so its attributes are set in place; a hidden or system
    // installed file counts as missing.
    if (c.installed) b.m.AddFile(kInstalled, Bytes(c.installedLength)).Attributes = c.installedAttributes;
    if (c.stored) b.m.AddFile(kStored, Bytes(10));
    auto& bar = b.run.Window().Progress();
    // The bar is set beforehand to show that an early result resets its value to 0 but keeps its
    // maximum.
    bar.SetMax(500);
    bar.SetValue(300);
    EXPECT_EQ(CompareWithStoredCopy(b.run, "X.DLL", kInstalled, kStored), c.result);
    EXPECT_EQ(bar.Value(), 0);
    EXPECT_EQ(bar.Max(), 500);
    EXPECT_TRUE(b.Items(Control::CheckList).empty());
  }
}

TEST(BinaryCheck, ALoadedDllIsReadLikeAnyOther) {
  // Windows lets anyone read a loaded DLL: its bytes are compared.
  std::string changed = Bytes(9000);
  changed[8999] ^= 1;
  for (const auto& [installed, result] : {std::pair{Bytes(9000), ByteCheck::Same}, std::pair{changed, ByteCheck::BytesDiffer}}) {
    PassBench b;
    // InUse marks the installed file as loaded; the comparison still reads it.
    b.m.AddFile(kInstalled, installed).InUse = true;
    b.m.AddFile(kStored, Bytes(9000));
    EXPECT_EQ(CompareWithStoredCopy(b.run, "X.DLL", kInstalled, kStored), result);
  }
}

TEST(BinaryCheck, AFileHeldWithoutSharingGivesMinusOne) {
  PassBench b;
  b.m.AddFile(kInstalled, Bytes(9000)).Locked = true;
  b.m.AddFile(kStored, Bytes(9000));
  EXPECT_EQ(CompareWithStoredCopy(b.run, "X.DLL", kInstalled, kStored), ByteCheck::ReadError);
  // The entry is listed even though reading failed.
  EXPECT_EQ(b.Items(Control::CheckList), std::vector<std::string>{" X.DLL"});
}

TEST(BinaryCheck, LengthThatCannotBeReadGoesToTheCaller) {
  PassBench b;
  b.m.AddFile(kInstalled, Bytes(10));
  b.m.AddFile(kStored, Bytes(10));
  // Two directory searches, then the first length query fails.
  b.m.failAt = b.m.calls + 3;
  // The failure leaves as a BinaryCheckError rather than becoming a ByteCheck result.
  EXPECT_THROW(CompareWithStoredCopy(b.run, "X.DLL", kInstalled, kStored), BinaryCheckError);
}

}  // namespace
}  // namespace ordovan
