// Replacing files in use: temporary names, delayed moves, WININIT.INI.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "components/ComponentPass.h"
#include "components/LineReport.h"
#include "components/ReplaceAtRestart.h"
#include "tests/scenario/test_pass_fixture.h"

namespace ordovan {
namespace {

using test::Ansi;
using test::PassBench;

const char* const kIni = "C:\\WINDOWS\\WININIT.INI";
const char* const kBak = "C:\\WINDOWS\\WININIT.BAK";

// The scheduling and its log lines, as the pass writes them.
RestartSchedule Schedule(Run& run, const std::string& sourceFolder, const std::string& sourceName,
                         const std::string& targetFolder, const std::string& targetName) {
  // Scheduling and reporting are kept together, so each test sees the same log lines a pass would
  // produce.
  RestartSchedule schedule =
      ScheduleReplaceAtRestart(run, sourceFolder, sourceName, targetFolder, targetName);
  ReportRestartSchedule(run, schedule);
  return schedule;
}

TEST(FreeTempName, FirstNumberNotTaken) {
  PassBench b;
  b.m.AddFolder("C:\\T");
  // Temp names are xx, the lowest free number, then .bak: with 0, 1 and 3 taken, the answer is 2.
  EXPECT_EQ(FreeTempName(b.run, "C:\\T"), "xx0.bak");
  b.m.AddFile("C:\\T\\xx0.bak");
  b.m.AddFile("C:\\T\\xx1.bak");
  b.m.AddFile("C:\\T\\xx3.bak");
  EXPECT_EQ(FreeTempName(b.run, "C:\\T"), "xx2.bak");
}

TEST(BootstrapFile, NtStagesACopyAndSchedulesADelayedMove) {
  PassBench b;
  b.run.state.Verbose = true;
  b.m.AddFile("C:\\PROD\\APP\\INSTALL\\X.DL_", "new");
  b.m.AddFile("C:\\WINDOWS\\system32\\X.DLL", "old").InUse = true;
  // xx0.bak belongs to another file, so staging must pick xx1.bak and leave that file unchanged.
  b.m.AddFile("C:\\WINDOWS\\system32\\xx0.bak", "someone else's");

  EXPECT_TRUE(Schedule(b.run, "C:\\PROD\\APP\\INSTALL", "X.DL_", "C:\\WINDOWS\\system32",
                            "X.DLL"));

  EXPECT_TRUE(b.run.tally.RestartNeeded());
  // The staged copy holds the source bytes as they are; the in-use target stays as it is until the
  // delayed move.
  EXPECT_EQ(b.m.Content("C:\\WINDOWS\\system32\\xx1.bak"), "new");
  EXPECT_EQ(b.m.Content("C:\\WINDOWS\\system32\\xx0.bak"), "someone else's");
  ASSERT_EQ(b.m.delayedMoves.size(), 1u);
  EXPECT_EQ(b.m.delayedMoves[0].Source, "C:\\WINDOWS\\system32\\xx1.bak");
  EXPECT_EQ(b.m.delayedMoves[0].Target, "C:\\WINDOWS\\system32\\X.DLL");
  EXPECT_EQ(b.m.delayedMoves[0].Flags, 5u);
  EXPECT_EQ(b.Log(),
            Ansi({"BOOTSTRAP SZÜKSÉGES (C:\\PROD\\APP\\INSTALL\\X.DL_,C:\\WINDOWS\\system32\\X.DLL)",
                  "BOOTSTRAP NT MÁSOLÁS FORRAS = C:\\PROD\\APP\\INSTALL\\X.DL_",
                  "BOOTSTRAP NT MÁSOLÁS CEL    = C:\\WINDOWS\\system32\\xx1.bak",
                  "NT MOVEFILEEX(C:\\WINDOWS\\system32\\xx1.bak,C:\\WINDOWS\\system32\\X.DLL"}));
}

TEST(BootstrapFile, NtFailedStagingSchedulesNothing) {
  PassBench b;
  b.run.state.Verbose = true;
  // Only the target folder exists; the source file is missing, so the copy fails.
  b.m.AddFolder("C:\\WINDOWS\\system32");
  EXPECT_FALSE(Schedule(b.run, "C:\\PROD\\APP\\INSTALL", "GONE.DL_", "C:\\WINDOWS\\system32",
                             "X.DLL"));
  // A restart is still marked as needed even though nothing was scheduled.
  EXPECT_TRUE(b.run.tally.RestartNeeded());
  EXPECT_TRUE(b.m.delayedMoves.empty());
  EXPECT_EQ(b.Log().size(), 3u);
}

TEST(BootstrapFile, QuietRunLogsNothing) {
  PassBench b;
  b.m.AddFile("C:\\PROD\\APP\\INSTALL\\X.DLL", "new");
  EXPECT_TRUE(Schedule(b.run, "C:\\PROD\\APP\\INSTALL", "X.DLL", "C:\\WINDOWS", "X.DLL"));
  // Without Verbose nothing is logged, yet the move is still scheduled.
  EXPECT_TRUE(b.Log().empty());
  EXPECT_EQ(b.m.delayedMoves.size(), 1u);
}

// Windows 98: two files in one run; the second is merged in ahead of the
// first, right after the header.
TEST(BootstrapFile, Win98CreatesThenMergesWininit) {
  PassBench b;
  // UseWin98 switches the bench to the WININIT.INI branch instead of delayed moves.
  b.UseWin98();
  b.run.state.Verbose = true;
  b.m.AddFile("C:\\PROD\\APP\\INSTALL\\A.DLL", "a");
  b.m.AddFile("C:\\PROD\\APP\\INSTALL\\B.DLL", "b");
  const std::string sys = "C:\\WINDOWS\\system32";

  EXPECT_TRUE(Schedule(b.run, "C:\\PROD\\APP\\INSTALL", "A.DLL", sys, "A.DLL"));
  // An entry reads target=staged copy under a lowercase [rename] header.
  EXPECT_EQ(b.Lines(kIni), (std::vector<std::string>{
                               "[rename]", sys + "\\A.DLL=" + sys + "\\xx0.bak"}));
  EXPECT_TRUE(Schedule(b.run, "C:\\PROD\\APP\\INSTALL", "B.DLL", sys, "B.DLL"));
  EXPECT_EQ(b.Lines(kIni),
            (std::vector<std::string>{"[rename]", sys + "\\B.DLL=" + sys + "\\xx1.bak",
                                      sys + "\\A.DLL=" + sys + "\\xx0.bak"}));
  EXPECT_EQ(b.m.Content(sys + "\\xx1.bak"), "b");
  // No WININIT.BAK is left behind after the merge.
  EXPECT_FALSE(b.m.HasFile(kBak));
  EXPECT_TRUE(b.m.delayedMoves.empty());
  // Only the first line of the log comes from this branch.
  EXPECT_EQ(b.Log().size(), 2u);
}

TEST(BootstrapFile, Win98MergeRewritesHeaderAndDropsOlderEntries) {
  // C:\W starts empty, so the new entry always gets xx0.bak. An older entry for the same target is
  // dropped from any section, matched case-sensitively. The rename header is written in lowercase,
  // or appended at the end when there is none.
  struct Case {
    const char* name;
    std::vector<std::string> before, after;
  } cases[] = {
      {"capital R header and an older entry",
       {"[Rename]", "C:\\W\\X.DLL=C:\\W\\xx7.bak", "C:\\W\\Y.DLL=C:\\W\\xx8.bak"},
       {"[rename]", "C:\\W\\X.DLL=C:\\W\\xx0.bak", "C:\\W\\Y.DLL=C:\\W\\xx8.bak"}},
      {"no rename section",
       {"[other]", "key=value"},
       {"[other]", "key=value", "[rename]", "C:\\W\\X.DLL=C:\\W\\xx0.bak"}},
      {"older entry in another section, case-sensitive match",
       {"[other]", "C:\\W\\X.DLL=old", "c:\\w\\x.dll=kept", "[RENAME]"},
       {"[other]", "c:\\w\\x.dll=kept", "[rename]", "C:\\W\\X.DLL=C:\\W\\xx0.bak"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PassBench b;
    b.UseWin98();
    b.m.AddFile("C:\\SRC\\X.DLL", "x");
    b.m.AddFolder("C:\\W");
    std::string content;
    for (const auto& l : c.before) content += l + "\r\n";
    b.m.AddFile(kIni, content);
    EXPECT_TRUE(Schedule(b.run, "C:\\SRC", "X.DLL", "C:\\W", "X.DLL"));
    EXPECT_EQ(b.Lines(kIni), c.after);
    EXPECT_FALSE(b.m.HasFile(kBak));
  }
}

// WININIT.EXE would delete the file and find nothing to put in its place.
TEST(BootstrapFile, Win98WritesNoEntryWhenStagingFails) {
  PassBench b;
  b.UseWin98();
  b.m.AddFolder("C:\\W");
  // MISSING.DLL does not exist, so there is no staged copy and no entry may point to it.
  EXPECT_FALSE(Schedule(b.run, "C:\\SRC", "MISSING.DLL", "C:\\W", "X.DLL"));
  EXPECT_FALSE(b.m.HasFile(kIni));
  EXPECT_FALSE(b.m.HasFile("C:\\W\\xx0.bak"));
  EXPECT_TRUE(b.run.tally.RestartNeeded());
}

TEST(BootstrapFile, Win98MergeThatCannotReadOrWriteWholeLeavesWininitAlone) {
  const std::string original =
      "[boot]\r\nshell=explorer.exe\r\n[rename]\r\nC:\\W\\Y.DLL=C:\\W\\xx8.bak\r\n";
  struct Case {
    const char* name;
    bool readFails;
    bool writeFails;
  } cases[] = {{"read fails part way", true, false}, {"write fails part way", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::FakeMachine m;
    // FlakyFiles wraps the machine's file port: it fails a read of the INI after two lines, or any
    // write to the .BAK.
    test::FlakyFiles files(m);
    if (c.readFails) {
      files.failingReadPath = kIni;
      files.linesBeforeFailure = 2;
    }
    if (c.writeFails) files.failingWritePath = kBak;
    // Every port except the fifth, the file port, is the machine itself.
    Platform pf{m, m, m, m, files, m, m, m, m, m, m, m};
    ordovan::Session run(pf);
    m.SetOs(1, 4, 10);
    m.AddFile("C:\\SRC\\X.DLL", "x");
    m.AddFolder("C:\\W");
    m.AddFile(kIni, original);

    EXPECT_FALSE(Schedule(run, "C:\\SRC", "X.DLL", "C:\\W", "X.DLL"));
    // On either failure the original text must remain byte for byte, and no .BAK may be left.
    EXPECT_EQ(m.Content(kIni), original);
    EXPECT_FALSE(m.HasFile(kBak));
    EXPECT_TRUE(run.tally.RestartNeeded());
  }
}

}  // namespace
}  // namespace ordovan
