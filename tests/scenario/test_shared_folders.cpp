// Several runs and several products writing into the same folders: each
// run's temporary names are its own, a live run's files stay, only a file
// in use waits for the restart, one staged copy per file, and Windows 95,
// 98 and Me never end without the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "components/ComponentPass.h"
#include "core/SafeFiles.h"
#include "tests/scenario/test_pass_fixture.h"
#include "tests/support/Scenario.h"

namespace ordovan {
namespace {

using namespace test;
using Lines = std::vector<std::string>;

const std::string kSys = PassBench::kSys;
const std::string kInst = PassBench::kInstall;
const std::string kCopyFailed = "Sikertelen másolás (";
const std::string kNotUpdated = "). Nem frissíthető.";

// What a run may leave in a folder: its temporary files and staged copies
// ("xx", digits, ".bak").
Lines Leftovers(const FakeMachine& m, const std::string& folder) {
  Lines out;
  for (const std::string& name : m.List(folder)) {
    const std::string upper = Upper(name);
    const bool staged = upper.size() > 6 && upper.rfind("XX", 0) == 0 &&
                        upper.compare(upper.size() - 4, 4, ".BAK") == 0 &&
                        std::all_of(upper.begin() + 2, upper.end() - 4, ::isdigit);
    if (IsOurTempName(name) || staged) out.push_back(name);
  }
  return out;
}

void OlderDll(PassBench& b, const std::string& folder, const std::string& macro) {
  b.m.AddVersionedFile(folder + "X.DLL", 1, 0, 0, 0, "old");
  b.m.AddVersionedFile(kInst + "X.DLL", 2, 0, 0, 0, "new");
  b.List({"X.DLL," + macro + ",,,3,2.0.0.0,A"});
}

TEST(SharedFolders, EachRunNamesItsTemporaryFilesByAMarkNoLiveRunHolds) {
  // Another live run already holds the number this process id gives.
  PassBench b;
  b.m.processId = 0x48C;  // number 0x123
  b.m.otherRunMarks.insert("Global\\ORDOVAN-RUN-000123");
  OlderDll(b, kSys, "$(WinSysPath)");
  // That run's temporary file, being written right now, and two left by
  // runs that have ended (one of the names every run picked before).
  b.m.AddFile(kSys + "~ordovan-00012300.tmp", "live");
  b.m.AddFile(kSys + "~ordovan-00000000.tmp", "left");
  b.m.AddFile(kSys + "~ordovan-00777701.tmp", "left").Attributes = kAttrReadOnly | kAttrHidden;
  RunComponentPass(b.run);

  EXPECT_EQ(b.m.Content(kSys + "X.DLL"), "new");
  EXPECT_EQ(b.m.ownRunMark, "Global\\ORDOVAN-RUN-000124");
  EXPECT_EQ(Leftovers(b.m, "C:\\WINDOWS\\system32"), Lines{"~ordovan-00012300.tmp"});
  EXPECT_EQ(b.m.Content(kSys + "~ordovan-00012300.tmp"), "live");
  EXPECT_EQ(b.run.tally.CopyErrors(), 0);

  // Before Windows 2000 the mark has the plain name.
  PassBench old;
  old.run.Prepare([&](RunSetup& s) { s.Os = OsCode::WinNT4; });
  old.m.processId = 0x48C;
  OlderDll(old, kSys, "$(WinSysPath)");
  RunComponentPass(old.run);
  EXPECT_EQ(old.m.ownRunMark, "ORDOVAN-RUN-000123");
}

// A name that is there when the copy makes it (one of this number's that an
// earlier process left): the copy takes the next name and leaves that file
// alone.
TEST(SharedFolders, ANameThatIsTakenIsLeftAloneAndTheNextOneMade) {
  PassBench b;
  OlderDll(b, kSys, "$(WinSysPath)");
  std::string taken;
  b.m.refuse = [&](const std::string& call, const std::string& target) -> uint32_t {
    const std::string name = target.substr(target.find_last_of('\\') + 1);
    if (call != "CopyFile" || !IsOurTempName(name) || !taken.empty()) return 0;
    taken = target;
    b.m.AddFile(target, "someone's");
    return kErrorFileExists;
  };
  RunComponentPass(b.run);
  EXPECT_EQ(b.m.Content(kSys + "X.DLL"), "new");
  ASSERT_FALSE(taken.empty());
  EXPECT_EQ(b.m.Content(taken), "someone's");
  EXPECT_EQ(b.run.tally.CopyErrors(), 0);
}

// Read-only with hidden or system: the attributes refuse the rename, not a
// program. Cleared and replaced, three runs in a row, never a restart.
TEST(SharedFolders, ATargetRefusedForItsAttributesIsReplacedWithoutARestart) {
  for (uint32_t attributes : {kAttrReadOnly | kAttrHidden, kAttrReadOnly | kAttrSystem,
                              kAttrReadOnly | kAttrHidden | kAttrSystem}) {
    SCOPED_TRACE(attributes);
    for (bool win98 : {false, true}) {
      SCOPED_TRACE(win98 ? "98" : "XP");
      for (int round = 0; round < 3; ++round) {
        PassBench b;
        if (win98) b.UseWin98();
        b.run.state.Verbose = true;
        b.m.AddVersionedFile(kSys + "X.DLL", 1, 0, 0, 0, "old");
        b.m.File(kSys + "X.DLL")->Attributes = attributes | kAttrArchive;
        b.m.AddVersionedFile(kInst + "X.DLL", 2, 0, 0, 0, "new");
        b.List({"X.DLL,$(WinSysPath),,,3,2.0.0.0,A"});
        RunComponentPass(b.run);
        EXPECT_EQ(b.m.Content(kSys + "X.DLL"), "new");
        EXPECT_FALSE(b.run.tally.RestartNeeded());
        EXPECT_TRUE(b.m.delayedMoves.empty());
        EXPECT_FALSE(b.m.HasFile("C:\\WINDOWS\\WININIT.INI"));
        EXPECT_EQ(Leftovers(b.m, "C:\\WINDOWS\\system32"), Lines{});
        EXPECT_EQ(b.run.tally.CopyErrors(), 0);
      }
    }
  }
}

TEST(SharedFolders, ATargetStillRefusedWithItsAttributesClearedIsACopyError) {
  PassBench b;
  b.run.state.Verbose = true;
  OlderDll(b, kSys, "$(WinSysPath)");
  b.m.File(kSys + "X.DLL")->Attributes = kAttrReadOnly | kAttrHidden;
  b.m.refuse = [](const std::string& call, const std::string& target) -> uint32_t {
    return call == "MoveFileEx" && target == kSys + "X.DLL" ? kErrorAccessDenied : 0;
  };
  RunComponentPass(b.run);
  const std::string text = Cp1250(kCopyFailed + kSys + "X.DLL" + kNotUpdated);
  EXPECT_EQ(b.m.Content(kSys + "X.DLL"), "old");
  ASSERT_EQ(b.m.messageBoxes.size(), 1u);
  EXPECT_EQ(b.m.messageBoxes[0].Text, text);
  EXPECT_EQ(b.run.tally.CopyErrors(), 1);
  EXPECT_FALSE(b.run.tally.RestartNeeded());
  EXPECT_EQ(Leftovers(b.m, "C:\\WINDOWS\\system32"), Lines{});
}

// A target that only rights refuse, in a folder where the user may make
// files: the outcome of a denial by rights (the restart message that asks
// for an administrator's logon, a copy error), but no staged copy that no
// restart will put in place.
TEST(SharedFolders, ADenialByRightsLeavesNoStagedCopy) {
  PassBench b;
  b.m.standardUser = true;
  b.run.state.Verbose = true;
  OlderDll(b, "C:\\PROD\\", "$(AppPath)");
  b.m.refuse = [](const std::string& call, const std::string& target) -> uint32_t {
    return call == "MoveFileEx" && target == "C:\\PROD\\X.DLL" ? kErrorAccessDenied : 0;
  };
  RunComponentPass(b.run);
  EXPECT_EQ(b.m.Content("C:\\PROD\\X.DLL"), "old");
  EXPECT_TRUE(b.run.tally.RestartNeeded());
  EXPECT_EQ(b.run.tally.CopyErrors(), 1);
  EXPECT_TRUE(b.m.delayedMoves.empty());
  EXPECT_EQ(Leftovers(b.m, "C:\\PROD"), Lines{});
}

// A file in use that the next start of the product finds still waiting for
// the restart: its staged copy takes the new content, no second one.
TEST(SharedFolders, AStagedCopyThatAPendingMoveNamesIsReusedNotAddedTo) {
  for (bool win98 : {false, true}) {
    SCOPED_TRACE(win98 ? "98" : "XP");
    FakeMachine m;
    if (win98) m.SetOs(1, 4, 10);
    m.AddFolder("C:\\PROD\\APP\\install");
    Product p;
    p.installList = {"X.DLL,$(WinSysPath),,,9,2.0.0.0,A"};
    LayProduct(m, p);
    m.AddVersionedFile(kSys + "X.DLL", 1, 0, 0, 0, "old");
    m.File(kSys + "X.DLL")->InUse = true;
    m.AddFile(kSys + "xx0.bak", "someone else's");  // not named: a leftover
    for (int run = 0; run < 3; ++run) {
      m.AddVersionedFile(kInst + "X.DLL", 2, 0, 0, run, "new " + std::to_string(run));
      RunProgram(m, "V");
      m.repairLockHeld = false;
    }
    EXPECT_EQ(m.Content(kSys + "X.DLL"), "old");
    EXPECT_EQ(Leftovers(m, "C:\\WINDOWS\\system32"), Lines{"xx0.bak"});
    EXPECT_EQ(m.Content(kSys + "xx0.bak"), "new 2");
    if (win98) {
      EXPECT_EQ(ReaderLines(m.Content("C:\\WINDOWS\\WININIT.INI")),
                (Lines{"[rename]", kSys + "X.DLL=" + kSys + "xx0.bak"}));
    } else {
      ASSERT_EQ(m.delayedMoves.size(), 1u);
      EXPECT_EQ(m.delayedMoves[0].Source, kSys + "xx0.bak");
    }
  }
}

TEST(SharedFolders, NoDelayedMoveForAFileOnANetworkDrive) {
  for (bool win98 : {false, true}) {
    SCOPED_TRACE(win98 ? "98" : "XP");
    PassBench b;
    if (win98) b.UseWin98();
    b.m.modulePath = "N:\\PROD\\APP\\ORDOVAN.EXE";
    b.run.Prepare([&](RunSetup& s) { s.Paths = ProductPathsOf(b.m.modulePath); });
    b.m.networkDrives.insert("N:");
    b.run.Prepare([&](RunSetup& s) { s.BaseFolder = "N:\\PROD"; });
    b.m.AddVersionedFile("N:\\PROD\\X.DLL", 1, 0, 0, 0, "old");
    b.m.File("N:\\PROD\\X.DLL")->InUse = true;
    b.m.AddVersionedFile("N:\\PROD\\APP\\INSTALL\\X.DLL", 2, 0, 0, 0, "new");
    b.m.AddFile("N:\\PROD\\APP\\INSTALL\\INSTALL.LST", "X.DLL,$(AppPath),,,3,2.0.0.0,A\r\n");
    RunComponentPass(b.run);

    EXPECT_EQ(b.m.Content("N:\\PROD\\X.DLL"), "old");
    EXPECT_FALSE(b.run.tally.RestartNeeded());
    EXPECT_TRUE(b.m.delayedMoves.empty());
    EXPECT_FALSE(b.m.HasFile("C:\\WINDOWS\\WININIT.INI"));
    EXPECT_EQ(Leftovers(b.m, "N:\\PROD"), Lines{});
    ASSERT_EQ(b.m.messageBoxes.size(), 1u);
    EXPECT_EQ(b.m.messageBoxes[0].Text, Cp1250(kCopyFailed + "N:\\PROD\\X.DLL" + kNotUpdated));
    EXPECT_EQ(b.run.tally.CopyErrors(), 1);
  }
}

// Windows 98: the old file is deleted, and neither the rename nor the copy
// of the complete new one takes its name at first.
TEST(SharedFolders, Windows98NeverEndsWithoutTheFile) {
  for (int refusals : {1, 99}) {
    SCOPED_TRACE(refusals);
    PassBench b;
    b.UseWin98();
    OlderDll(b, kSys, "$(WinSysPath)");
    int left = refusals * 2;
    b.m.refuse = [&left](const std::string& call, const std::string& target) -> uint32_t {
      if ((call == "MoveFile" || call == "CopyFile") && target == kSys + "X.DLL" && left > 0) {
        --left;
        return kErrorAccessDenied;
      }
      return 0;
    };
    RunComponentPass(b.run);
    b.m.refuse = nullptr;
    if (refusals == 1) {
      EXPECT_EQ(b.m.Content(kSys + "X.DLL"), "new");
      EXPECT_EQ(Leftovers(b.m, "C:\\WINDOWS\\system32"), Lines{});
      EXPECT_EQ(b.run.tally.CopyErrors(), 0);
    } else {
      // The complete copy stays, and the error is reported.
      const Lines left = Leftovers(b.m, "C:\\WINDOWS\\system32");
      ASSERT_EQ(left.size(), 1u);
      EXPECT_TRUE(IsOurTempName(left[0])) << left[0];
      EXPECT_EQ(b.m.Content(kSys + left[0]), "new");
      EXPECT_EQ(b.run.tally.CopyErrors(), 1);
      EXPECT_FALSE(b.run.tally.RestartNeeded());
    }
  }
}

// WININIT.EXE reads short names only; an entry only for a staged file.
TEST(SharedFolders, Windows98WininitNamesBothFilesByShortNamesAndOnlyAStagedOne) {
  PassBench b;
  b.UseWin98();
  const std::string folder = "C:\\Program Files\\Common Files\\";
  b.m.AddVersionedFile(folder + "Shared Lib.dll", 1, 0, 0, 0, "old");
  b.m.File(folder + "Shared Lib.dll")->InUse = true;
  b.m.AddVersionedFile(kInst + "SHARED.DL_", 2, 0, 0, 0, "new");
  b.List({"Shared Lib.dll,$(WinCommonFiles),,,3,2.0.0.0,A,SHARED.DL_"});
  RunComponentPass(b.run);
  EXPECT_TRUE(b.run.tally.RestartNeeded());
  EXPECT_EQ(b.m.Content(folder + "xx0.bak"), "new");
  EXPECT_EQ(b.Lines("C:\\WINDOWS\\WININIT.INI"),
            (Lines{"[rename]", "C:\\PROGRA~1\\COMMON~1\\SHARED~1.DLL=C:\\PROGRA~1\\COMMON~1\\xx0.bak"}));

  // The staged copy cannot be made: no entry, the copy error.
  PassBench full;
  full.UseWin98();
  full.m.AddVersionedFile(folder + "Shared Lib.dll", 1, 0, 0, 0, "old");
  full.m.File(folder + "Shared Lib.dll")->InUse = true;
  full.m.AddVersionedFile(kInst + "SHARED.DL_", 2, 0, 0, 0, "new");
  full.List({"Shared Lib.dll,$(WinCommonFiles),,,3,2.0.0.0,A,SHARED.DL_"});
  full.m.refuse = [](const std::string& call, const std::string& target) -> uint32_t {
    return call == "MoveFile" && target.find("xx0.bak") != std::string::npos ? 5 : 0;
  };
  RunComponentPass(full.run);
  EXPECT_FALSE(full.m.HasFile("C:\\WINDOWS\\WININIT.INI"));
  EXPECT_EQ(Leftovers(full.m, "C:\\Program Files\\Common Files"), Lines{});
  EXPECT_EQ(full.run.tally.CopyErrors(), 1);
}

// The lists every product writes are read, changed and written under one
// lock of their own, let go at once.
TEST(SharedFolders, TheSharedListsAreWrittenUnderTheirOwnLock) {
  for (bool win98 : {false, true}) {
    SCOPED_TRACE(win98 ? "98" : "XP");
    PassBench b;
    if (win98) b.UseWin98();
    OlderDll(b, kSys, "$(WinSysPath)");
    b.m.File(kSys + "X.DLL")->InUse = true;
    bool heldWhileRecorded = false;
    b.m.refuse = [&](const std::string&, const std::string& target) -> uint32_t {
      if (target.find("xx0.bak") != std::string::npos) heldWhileRecorded = b.m.sharedListsDepth > 0;
      return 0;
    };
    RunComponentPass(b.run);
    EXPECT_TRUE(b.run.tally.RestartNeeded());
    EXPECT_TRUE(heldWhileRecorded);
    EXPECT_EQ(b.m.sharedListsDepth, 0);
    ASSERT_FALSE(b.m.sharedListsRequests.empty());
    EXPECT_EQ(b.m.sharedListsRequests[0], win98 ? "ORDOVAN-SHARED-LISTS" : "Global\\ORDOVAN-SHARED-LISTS");
  }
}

}  // namespace
}  // namespace ordovan
