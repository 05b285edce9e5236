// What a repair guarantees on the in-memory machine: whatever fails or
// kills the run, every installed file is the old one or the stored copy,
// never torn or missing; a later run finishes the repair and leaves no
// temporary file; two runs on one installation repair it once.
#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "components/ComponentPass.h"
#include "core/SafeFiles.h"
#include "startup/Main.h"
#include "tests/scenario/test_pass_fixture.h"
#include "tests/support/Scenario.h"

namespace ordovan {
namespace {

using namespace test;
using Lines = std::vector<std::string>;

const std::string kSys = "C:\\WINDOWS\\system32\\";
const std::string kInst = "C:\\PROD\\APP\\INSTALL\\";
const std::string kList = kInst + "INSTALL.LST";
const std::string kMarker = "C:\\Program Files\\Common Files\\velkor\\TERMAPP.lst";
const std::string kRestartMarker = "C:\\Program Files\\Common Files\\velkor\\restart.lst";

bool Logged(const std::vector<std::string>& log, const std::string& utf8) {
  return std::find(log.begin(), log.end(), Cp1250(utf8)) != log.end();
}

// Every temporary file of ours on the machine.
std::vector<std::string> OurTemps(const FakeMachine& m) {
  std::vector<std::string> out;
  for (const auto& [key, file] : m.files) {
    const std::string name = key.substr(key.find_last_of('\\') + 1);
    if (IsOurTempName(name)) out.push_back(key);
  }
  return out;
}

// A changed product: an older DLL, a missing one, a file without version
// of another length, and a DLL in use. The bytes are long enough to tear.
struct Repair {
  std::string oldX = "old X " + std::string(64, 'x'), newX = "new X " + std::string(80, 'X');
  std::string oldR = "old text", newR = "new text, longer";
  std::string newM = "new M " + std::string(50, 'M');
  std::string oldB = "old B", newB = "new B " + std::string(40, 'B');

  void Lay(FakeMachine& m) const {
    m.AddFolder("C:\\PROD\\APP\\install");
    Product p;
    p.installList = {"X.DLL,$(WinSysPath),$(DLLSelfRegister),,9,2.0.0.0,A",
                     "M.DLL,$(WinSysPath),,,9,2.0.0.0,A", "R.TXT,$(WinSysPath),,,9,,A",
                     "B.DLL,$(WinSysPath),,,9,2.0.0.0,A"};
    LayProduct(m, p);
    m.AddVersionedFile(kSys + "X.DLL", 1, 0, 0, 0, oldX);
    m.AddVersionedFile(kInst + "X.DLL", 2, 0, 0, 0, newX);
    m.AddVersionedFile(kInst + "M.DLL", 2, 0, 0, 0, newM);
    m.AddFile(kSys + "R.TXT", oldR);
    m.AddFile(kInst + "R.TXT", newR);
    m.AddVersionedFile(kSys + "B.DLL", 1, 0, 0, 0, oldB);
    m.File(kSys + "B.DLL")->InUse = true;
    m.AddVersionedFile(kInst + "B.DLL", 2, 0, 0, 0, newB);
  }

  // Each installed file is the old one or the stored copy (a missing one
  // may still be missing); the marker lists are absent or whole.
  void ExpectWhole(FakeMachine& m) const {
    auto oneOf = [&](const std::string& path, std::initializer_list<std::string> allowed) {
      if (!m.HasFile(path)) return std::string("missing");
      const std::string c = m.Content(path);
      return std::find(allowed.begin(), allowed.end(), c) != allowed.end() ? std::string("whole")
                                                                           : "torn: " + c;
    };
    EXPECT_EQ(oneOf(kSys + "X.DLL", {oldX, newX}), "whole");
    EXPECT_EQ(oneOf(kSys + "R.TXT", {oldR, newR}), "whole");
    EXPECT_EQ(oneOf(kSys + "B.DLL", {oldB}), "whole");
    const std::string m1 = oneOf(kSys + "M.DLL", {newM});
    EXPECT_TRUE(m1 == "whole" || m1 == "missing") << m1;
    for (int n = 0; n < 4; ++n) {
      const std::string bak = kSys + "xx" + std::to_string(n) + ".bak";
      const std::string b = oneOf(bak, {newB});
      EXPECT_TRUE(b == "whole" || b == "missing") << bak << " " << b;
    }
    const std::string marker = oneOf(kMarker, {m.Content(kList)});
    EXPECT_TRUE(marker == "whole" || marker == "missing") << marker;
    // Written whole, with the terminal version or, when that could not be
    // read, an empty line: never an empty file.
    const std::string restart = oneOf(kRestartMarker, {"1.0.0\r\n", "\r\n"});
    EXPECT_TRUE(restart == "whole" || restart == "missing") << restart;
  }

  void ExpectRepaired(FakeMachine& m) const {
    EXPECT_EQ(m.Content(kSys + "X.DLL"), newX);
    EXPECT_EQ(m.Content(kSys + "M.DLL"), newM);
    EXPECT_EQ(m.Content(kSys + "R.TXT"), newR);
    EXPECT_EQ(OurTemps(m), Lines{});
  }
};

struct Ended {
  bool killed = false;
  std::string escaped;
};

Ended RunCatching(FakeMachine& m, const std::string& commandLine = "") {
  Ended e;
  try {
    RunProgram(m, commandLine);
  } catch (const ProcessKilled&) {
    e.killed = true;
  } catch (const std::exception& x) {
    e.escaped = x.what();
  }
  return e;
}

// A run killed at each of its port calls in turn (a copy killed there
// leaves half its target), or with that call failing: every file stays
// whole, and the next run completes the repair without a leftover.
TEST(RepairSafety, AKillOrAFaultAtEveryCallLeavesEveryFileWholeAndTheNextRunRepairs) {
  const Repair r;
  FakeMachine clean;
  r.Lay(clean);
  ASSERT_TRUE(RunCatching(clean).escaped.empty());
  r.ExpectRepaired(clean);
  const int64_t total = clean.calls;
  ASSERT_GT(total, 60);

  for (bool kill : {true, false}) {
    for (int64_t k = 1; k <= total; ++k) {
      SCOPED_TRACE((kill ? "killed at call " : "failing call ") + std::to_string(k));
      FakeMachine m;
      r.Lay(m);
      (kill ? m.killAt : m.failAt) = k;
      const Ended e = RunCatching(m);
      ASSERT_TRUE(e.escaped.empty()) << e.escaped;
      EXPECT_EQ(e.killed, kill);
      r.ExpectWhole(m);

      // The next run (a full check, should the marker list say otherwise).
      m.killAt = m.failAt = -1;
      m.repairLockHeld = false;
      ASSERT_TRUE(RunCatching(m, "V").escaped.empty());
      r.ExpectWhole(m);
      r.ExpectRepaired(m);
      if (HasFailure()) return;
    }
  }
}

// The same kills with the copy written straight to its target, as before:
// the table above would catch the torn file.
TEST(RepairSafety, AKilledCopyOntoTheTargetWouldHaveLeftATornFile) {
  FakeMachine m;
  m.AddFile("C:\\A\\NEW.DLL", "0123456789");
  m.AddFolder("C:\\B");
  m.killAt = m.calls + 1;
  EXPECT_THROW(m.CopyFile("C:\\A\\NEW.DLL", "C:\\B\\OLD.DLL", false), ProcessKilled);
  EXPECT_EQ(m.Content("C:\\B\\OLD.DLL"), "01234");
}

TEST(RepairSafety, AFullDiskKeepsTheOldFileReportsTheErrorAndTheNextRunRepairs) {
  for (bool inUse : {false, true}) {
    SCOPED_TRACE(inUse ? "in use" : "free");
    PassBench b;
    b.run.state.Verbose = true;
    b.m.AddVersionedFile(kSys + "X.DLL", 1, 0, 0, 0, "old");
    b.m.File(kSys + "X.DLL")->InUse = inUse;
    b.m.AddVersionedFile(kInst + "X.DLL", 2, 0, 0, 0, "new bytes");
    b.List({"X.DLL,$(WinSysPath)\\,$(DLLSelfRegister),,9,2.0.0.0,A"});
    b.m.RefuseWritesBelow("C:\\WINDOWS", kErrorDiskFull);
    RunComponentPass(b.run);

    const std::string text = Cp1250("Sikertelen másolás (C:\\WINDOWS\\system32\\X.DLL). Nem frissíthető.");
    EXPECT_EQ(b.m.Content(kSys + "X.DLL"), "old");
    ASSERT_EQ(b.m.messageBoxes.size(), 1u);
    EXPECT_EQ(b.m.messageBoxes[0].Text, text);
    EXPECT_EQ(b.Log(), Lines{"! " + text});
    EXPECT_EQ(b.run.tally.CopyErrors(), 1);
    EXPECT_FALSE(b.run.tally.RestartNeeded());  // a restart would not make room
    EXPECT_TRUE(b.m.delayedMoves.empty());
    EXPECT_EQ(b.m.dllCalls.size(), 1u);    // the verification only
    EXPECT_EQ(OurTemps(b.m), Lines{});

    // Space freed (and the file let go): the next run repairs it.
    b.m.writeRules.clear();
    b.m.File(kSys + "X.DLL")->InUse = false;
    PassBench next;
    next.m.files = b.m.files;
    next.m.folders = b.m.folders;
    next.run.state.Verbose = true;
    RunComponentPass(next.run);
    EXPECT_EQ(next.m.Content(kSys + "X.DLL"), "new bytes");
    EXPECT_EQ(next.run.tally.CopyErrors(), 0);
  }
}

TEST(RepairSafety, AReadOnlyStoredCopyGoesInReadOnlyAsACopyWould) {
  PassBench b;
  b.m.AddVersionedFile(kSys + "X.DLL", 1, 0, 0, 0, "old");
  b.m.AddVersionedFile(kInst + "X.DLL", 2, 0, 0, 0, "new");
  b.m.File(kInst + "X.DLL")->Attributes = kAttrReadOnly | kAttrArchive;
  b.List({"X.DLL,$(WinSysPath)\\,,,3,2.0.0.0,A"});
  RunComponentPass(b.run);
  EXPECT_EQ(b.m.Content(kSys + "X.DLL"), "new");
  EXPECT_EQ(b.m.File(kSys + "X.DLL")->Attributes, kAttrReadOnly | kAttrArchive);
  EXPECT_EQ(b.run.tally.CopyErrors(), 0);
  EXPECT_FALSE(b.run.tally.RestartNeeded());
  EXPECT_EQ(OurTemps(b.m), Lines{});
}

TEST(RepairSafety, AStoredCopyThatCannotBeReadIsTheMissingFileCase) {
  PassBench b;
  b.run.state.Verbose = true;
  b.m.AddVersionedFile(kSys + "X.DLL", 1, 0, 0, 0, "old");
  b.m.AddVersionedFile(kInst + "X.DLL", 2, 0, 0, 0, "new");
  b.m.File(kInst + "X.DLL")->Locked = true;
  b.List({"X.DLL,$(WinSysPath)\\,,,3,2.0.0.0,A"});
  RunComponentPass(b.run);
  EXPECT_EQ(b.m.Content(kSys + "X.DLL"), "old");
  EXPECT_EQ(b.Log(), Ansi({"! Nincs ilyen fájl (X.DLL). Nem ellenőrizhető."}));
  EXPECT_EQ(b.run.tally.CopyErrors(), 1);
  EXPECT_EQ(OurTemps(b.m), Lines{});
}

TEST(RepairSafety, AFileInUseTakesTheCompleteCopyAsItsStagedOneWithoutASecondCopy) {
  for (bool win98 : {false, true}) {
    SCOPED_TRACE(win98 ? "98" : "XP");
    PassBench b;
    if (win98) b.UseWin98();
    b.run.state.Verbose = true;
    b.m.AddVersionedFile(kSys + "X.DLL", 1, 0, 0, 0, "old");
    b.m.File(kSys + "X.DLL")->InUse = true;
    b.m.AddVersionedFile(kInst + "X.DLL", 2, 0, 0, 0, "new");
    b.List({"X.DLL,$(WinSysPath)\\,,,3,2.0.0.0,A"});
    RunComponentPass(b.run);
    EXPECT_EQ(b.m.Content(kSys + "X.DLL"), "old");
    EXPECT_EQ(b.m.Content(kSys + "xx0.bak"), "new");
    EXPECT_EQ(OurTemps(b.m), Lines{});
    EXPECT_TRUE(b.run.tally.RestartNeeded());
    EXPECT_EQ(b.run.tally.CopyErrors(), 0);
  }
}

// Another run that checks the file's version, or a virus scanner, holds it
// open for a moment right when it is replaced: a few short pauses, and it
// goes in at once. A file that stays held waits for the restart, after five.
TEST(RepairSafety, AFileHeldOnlyForAMomentIsReplacedAfterAPauseNotAtTheRestart) {
  for (size_t letGoAfter : {2u, 99u}) {
    SCOPED_TRACE(letGoAfter);
    PassBench b;
    b.run.state.Verbose = true;
    b.m.AddVersionedFile(kSys + "X.DLL", 1, 0, 0, 0, "old");
    b.m.AddVersionedFile(kInst + "X.DLL", 2, 0, 0, 0, "new");
    b.List({"X.DLL,$(WinSysPath)\\,,,3,2.0.0.0,A"});
    b.m.beforeCopy = [&b](const std::string&) { b.m.File(kSys + "X.DLL")->Locked = true; };
    b.m.onPause = [&b, letGoAfter] {
      if (b.m.pauses.size() == letGoAfter) b.m.File(kSys + "X.DLL")->Locked = false;
    };
    RunComponentPass(b.run);
    b.m.beforeCopy = nullptr;
    b.m.onPause = nullptr;

    const bool replaced = letGoAfter < 5;
    EXPECT_EQ(b.m.pauses, std::vector<uint32_t>(replaced ? letGoAfter : 5, 100));
    EXPECT_EQ(b.m.Content(kSys + "X.DLL"), replaced ? "new" : "old");
    EXPECT_EQ(b.m.HasFile(kSys + "xx0.bak"), !replaced);
    EXPECT_EQ(b.run.tally.RestartNeeded(), !replaced);
    EXPECT_EQ(OurTemps(b.m), Lines{});
  }
}

TEST(RepairSafety, Windows98PutsTheCompleteCopyInByDeleteAndRename) {
  PassBench b;
  b.UseWin98();
  b.m.AddVersionedFile(kSys + "X.DLL", 1, 0, 0, 0, "old");
  b.m.AddVersionedFile(kInst + "X.DLL", 2, 0, 0, 0, "new");
  b.List({"X.DLL,$(WinSysPath)\\,,,3,2.0.0.0,A"});
  RunComponentPass(b.run);
  EXPECT_EQ(b.m.Content(kSys + "X.DLL"), "new");
  EXPECT_EQ(OurTemps(b.m), Lines{});
  // The same machine refuses MoveFileEx outright.
  b.m.AddFile("C:\\T\\A", "a");
  const FileDone moved = b.m.MoveFileEx("C:\\T\\A", "C:\\T\\B", kMoveFileReplaceExisting);
  EXPECT_FALSE(moved);
  EXPECT_EQ(moved.error, kErrorCallNotImplemented);
}

TEST(RepairSafety, StaleTemporaryFilesOfOursGoAndNothingElse) {
  PassBench b;
  b.m.AddVersionedFile(kSys + "X.DLL", 1, 0, 0, 0, "old");
  b.m.AddVersionedFile(kInst + "X.DLL", 2, 0, 0, 0, "new");
  b.List({"X.DLL,$(WinSysPath)\\,,,3,2.0.0.0,A"});
  const std::vector<std::string> stay = {
      kSys + "xx0.bak", kSys + "~ordovan-0000000A.tmp", kSys + "~ordovan-0000000B.tmp",
      kSys + "~ordovan-backup.tmp", kSys + "~ordovan-000000001.tmp", kSys + "ordovan-00000000.tmp"};
  for (const std::string& path : stay) b.m.AddFile(path, "keep");
  b.m.AddFile(kSys + "~ordovan-00000000.tmp", "stale");
  b.m.AddFile(kSys + "~ORDOVAN-0000001F.TMP", "stale").Attributes = kAttrReadOnly | kAttrHidden;
  // A staged copy that no pending move names (a kill between staging it
  // and recording its move).
  b.m.AddFile(kSys + "xx1.bak", "stale");
  // Named by pending delayed moves and by WININIT.INI.
  std::string pending = "\\??\\" + kSys + "~ordovan-0000000A.tmp";
  pending += '\0';
  pending += "!\\??\\" + kSys + "Y.DLL";
  pending += '\0';
  pending += "\\??\\" + kSys + "xx0.bak";
  pending += '\0';
  pending += "!\\??\\" + kSys + "W.DLL";
  pending += std::string(2, '\0');
  b.m.SetRegBytes(kHkeyLocalMachine, "SYSTEM\\CurrentControlSet\\Control\\Session Manager",
                  "PendingFileRenameOperations", 7, pending);
  b.m.AddFile("C:\\WINDOWS\\WININIT.INI", "[rename]\r\n" + kSys + "Z.DLL=" + kSys +
                                               "~ordovan-0000000B.tmp\r\n");
  RunComponentPass(b.run);
  EXPECT_EQ(b.m.Content(kSys + "X.DLL"), "new");
  for (const std::string& path : stay) EXPECT_TRUE(b.m.HasFile(path)) << path;
  EXPECT_FALSE(b.m.HasFile(kSys + "~ordovan-00000000.tmp"));
  EXPECT_FALSE(b.m.HasFile(kSys + "~ordovan-0000001F.tmp"));
  EXPECT_FALSE(b.m.HasFile(kSys + "xx1.bak"));
}

// ------------------------------------------------------------ the lock

TEST(RepairLock, OneNamePerProgramFolderGlobalWhereSessionsExist) {
  struct Case {
    const char* os;
    const char* module;
    bool global;
  } cases[] = {{"6", "C:\\PROD\\APP\\ORDOVAN.EXE", true},
               {"0", "C:\\PROD\\APP\\ORD2.EXE", true},
               {"5", "c:\\prod\\app\\ordovan.exe", true},
               {"4", "C:\\PROD\\APP\\ORDOVAN.EXE", false},
               {"2", "C:\\PROD\\APP\\ORDOVAN.EXE", false}};
  // Windows 9x names it by its letters, the NT family by its identity.
  std::map<bool, std::string> firstOf;
  std::string first;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    FakeMachine m;
    m.modulePath = c.module;
    Platform pf = m.platform();
    Session run(pf);
    run.Prepare([&](RunSetup& s) { s.Os = *OsCodeFromText(c.os); });
    const std::string name = RepairLockName(run);
    const std::string plain = c.global ? name.substr(7) : name;
    EXPECT_EQ(name.rfind("Global\\", 0) == 0, c.global);
    EXPECT_EQ(plain.find('\\'), std::string::npos);
    std::string& familyFirst = firstOf[std::string("0456").find(c.os) != std::string::npos];
    if (familyFirst.empty()) familyFirst = plain;
    if (first.empty()) first = plain;
    EXPECT_EQ(plain, familyFirst);  // one folder, one lock, whatever the file's name
  }
  FakeMachine other;
  other.modulePath = "C:\\OTHER\\APP\\ORDOVAN.EXE";
  Platform pf = other.platform();
  Session run(pf);
  run.Prepare([&](RunSetup& s) { s.Os = OsCode::WinXP; });
  EXPECT_NE(RepairLockName(run).substr(7), first);
}

TEST(RepairLock, AQuickCheckThatNeedsNothingNeverAsksForIt) {
  const Repair r;
  FakeMachine m;
  r.Lay(m);
  m.File(kSys + "B.DLL")->InUse = false;
  RunCatching(m);
  EXPECT_FALSE(m.lockRequests.empty());  // the first run wrote
  m.lockRequests.clear();
  m.repairLockBusy = true;  // someone else repairs: a quick check does not care
  const Outcome o = RunProgram(m);
  EXPECT_TRUE(m.lockRequests.empty());
  EXPECT_EQ(m.started.size(), 2u);
  EXPECT_TRUE(o.ended);
}

// Two sessions start the product after an update: the second waits while
// the first repairs, then checks for itself, finds nothing left to do and
// starts the main program too.
TEST(RepairLock, ASecondRunWaitsForTheRepairThenFindsNothingLeftAndStarts) {
  FakeMachine m;
  m.AddFolder("C:\\PROD\\APP\\install");
  Product p;
  for (int i = 0; i < 50; ++i) {
    const std::string name = "C" + std::to_string(i) + ".DLL";
    p.installList.push_back(name + ",$(WinSysPath),,,3,2.0.0.0,A");
    m.AddVersionedFile(kSys + name, 1, 0, 0, 0, "old");
  }
  LayProduct(m, p);
  for (int i = 0; i < 50; ++i)
    m.AddVersionedFile(kInst + "C" + std::to_string(i) + ".DLL", 2, 0, 0, 0, "new");

  std::vector<std::string> firstLog;
  m.repairLockBusy = true;
  m.whileWaitingForLock = [&] {
    // The first instance, under its own file name, runs to its end.
    const std::string own = m.modulePath;
    m.modulePath = "C:\\PROD\\APP\\ORDOVAN2.EXE";
    RunCatching(m);
    firstLog = LogTexts(m);
    m.modulePath = own;
  };
  const Outcome second = RunProgram(m);

  ASSERT_EQ(m.lockRequests.size(), 2u);
  EXPECT_EQ(m.lockRequests[0].first, m.lockRequests[1].first);
  EXPECT_EQ(m.lockRequests[0].second, kRepairLockWaitMs);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(m.Content(kSys + "C" + std::to_string(i) + ".DLL"), "new");
  // Both started the main program; neither met a copy error.
  ASSERT_EQ(m.started.size(), 2u);
  EXPECT_NE(m.started[0].CommandLine.find("TERM.EXE"), std::string::npos);
  EXPECT_NE(m.started[1].CommandLine.find("TERM.EXE"), std::string::npos);
  EXPECT_EQ(std::count(firstLog.begin(), firstLog.end(), "  SIKERES MASOLAS:C7.DLL"), 1);
  const std::vector<std::string> secondPart(second.log.begin() + firstLog.size(), second.log.end());
  EXPECT_TRUE(Logged(secondPart, "Másolási hibák                : 0"));
  for (const std::string& line : secondPart) {
    EXPECT_EQ(line.find("SIKERES MASOLAS"), std::string::npos) << line;
    EXPECT_EQ(line.find("Start men"), std::string::npos) << line;  // not rebuilt twice
  }
  EXPECT_TRUE(m.messageBoxes.empty());
  EXPECT_TRUE(second.ended);
}

// The list unchanged, one file older than it should be: the second run
// waits at that file, looks at it again, and leaves it to the first.
TEST(RepairLock, AfterTheWaitTheComponentIsCheckedAgain) {
  PassBench b;
  b.m.AddVersionedFile(kSys + "X.DLL", 1, 0, 0, 0, "old");
  b.m.AddVersionedFile(kInst + "X.DLL", 2, 0, 0, 0, "new");
  b.List({"X.DLL,$(WinSysPath)\\,$(DLLSelfRegister),,3,2.0.0.0,A"});
  b.m.repairLockBusy = true;
  b.m.whileWaitingForLock = [&] { b.m.AddVersionedFile(kSys + "X.DLL", 2, 0, 0, 0, "theirs"); };
  RunComponentPass(b.run);
  EXPECT_EQ(b.m.Content(kSys + "X.DLL"), "theirs");
  EXPECT_EQ(b.run.tally.ExitCode(), 0);
  EXPECT_TRUE(b.m.dllCalls.empty());
  EXPECT_TRUE(b.m.messageBoxes.empty());
  EXPECT_EQ(b.m.lockRequests.size(), 1u);
}

// A full check: the bytes differed, and after the wait the other run had
// put the stored copy in place. The second look compares again without
// showing it: the check list names the file once, for the first comparison.
TEST(RepairLock, TheSecondLookOfAFullCheckShowsNothing) {
  PassBench b;
  b.run.state.Verbose = true;
  b.run.Prepare([&](RunSetup& s) { s.FullCheck = true; });
  b.m.AddVersionedFile(kSys + "X.DLL", 2, 0, 0, 0, "old");
  b.m.AddVersionedFile(kInst + "X.DLL", 2, 0, 0, 0, "new");
  b.List({"X.DLL,$(WinSysPath)\\,,,3,2.0.0.0,A"});
  b.m.repairLockBusy = true;
  b.m.whileWaitingForLock = [&] { b.m.AddVersionedFile(kSys + "X.DLL", 2, 0, 0, 0, "new"); };
  const PassResult pass = RunComponentPass(b.run);
  ASSERT_EQ(pass.lines.size(), 1u);
  EXPECT_EQ(pass.lines[0].state, LineState::UpToDate);
  EXPECT_EQ(b.Items(Control::CheckList), std::vector<std::string>{" X.DLL"});
  EXPECT_EQ(b.run.tally.ExitCode(), 0);
}

TEST(RepairLock, AWaitThatRunsOutWritesNothingAndEndsAsAnError) {
  const Repair r;
  FakeMachine m;
  r.Lay(m);
  m.File(kSys + "B.DLL")->InUse = false;
  m.repairLockBusy = true;
  m.keptPastTimeout = true;
  m.commandLine = "R";
  m.currentFolder = kProgram;
  Platform pf = m.platform();
  Session run(pf);
  run.repairLock.SetWaitLimit(10 * 60 * 1000);
  try {
    Main(run);
  } catch (const ProgramEnded&) {
  }
  EXPECT_TRUE(run.repairLock.TimedOut());
  EXPECT_TRUE(run.tally.ErrorReported());
  EXPECT_EQ(m.lockRequests.size(), 1u);
  EXPECT_EQ(m.lockRequests[0].second, 600000u);
  EXPECT_FALSE(m.HasFile(kMarker));
  EXPECT_EQ(m.Content(kSys + "X.DLL"), r.oldX);
  EXPECT_EQ(m.Content(kSys + "R.TXT"), r.oldR);
  EXPECT_FALSE(m.HasFile(kSys + "M.DLL"));
  EXPECT_TRUE(m.shellLinkCalls.empty());
  EXPECT_TRUE(m.started.empty());
  EXPECT_TRUE(Logged(LogTexts(m),
                     "! Egy másik futás javítja a telepítést; a várakozási idő lejárt, nincs "
                     "javítás."));
}

// Every spelling of one program folder (8.3 names, a mapped drive, another
// case) meets one lock; another folder has its own. Where the identity
// cannot be read, the letters decide as before.
TEST(RepairLock, EverySpellingOfTheFolderMeetsOneLock) {
  const std::string longPath = "C:\\Program Files\\PROD\\APP\\ORDOVAN.EXE";
  struct Case {
    const char* module;
    bool identityReadable;
    bool sameAsLong;
  } cases[] = {{"C:\\PROGRA~1\\PROD\\APP\\ORDOVAN.EXE", true, true},
               {"P:\\APP\\ORDOVAN.EXE", true, true},
               {"c:\\progra~1\\prod\\app\\ORD2.EXE", true, true},
               {"C:\\PROGRA~1\\PROD\\OTHER\\ORDOVAN.EXE", true, false},
               {"C:\\PROGRA~1\\PROD\\APP\\ORDOVAN.EXE", false, false}};
  auto nameOf = [](const std::string& module, bool readable, OsCode os = OsCode::Later) {
    FakeMachine m;
    m.folderSpellings = {{"C:\\PROGRA~1", "C:\\PROGRAM FILES"}, {"P:", "C:\\PROGRAM FILES\\PROD"}};
    m.folderIdentityUnreadable = !readable;
    m.modulePath = module;
    Platform pf = m.platform();
    Session run(pf);
    run.Prepare([&](RunSetup& s) { s.Os = os; });
    return RepairLockName(run);
  };
  const std::string expected = nameOf(longPath, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    EXPECT_EQ(nameOf(c.module, c.identityReadable) == expected, c.sameAsLong);
  }
  // Unreadable identity, and Windows 98, which never asks: the letters.
  EXPECT_EQ(nameOf(longPath, false), nameOf("C:\\PROGRAM FILES\\PROD\\APP\\X.EXE", false));
  EXPECT_EQ(nameOf(longPath, true, OsCode::Win98), nameOf(longPath, false, OsCode::Win98));
}

// The identity is read at the first write, once, never by a quick check.
TEST(RepairLock, TheFolderIdentityIsReadOnlyWhenTheRunWrites) {
  const Repair r;
  FakeMachine m;
  r.Lay(m);
  m.File(kSys + "B.DLL")->InUse = false;
  RunCatching(m, "R");
  EXPECT_EQ(m.folderIdentityReads, 1);
  m.folderIdentityReads = 0;
  RunCatching(m, "R");  // nothing left to do
  EXPECT_EQ(m.folderIdentityReads, 0);
  EXPECT_TRUE(m.lockRequests.size() == 1u);
}

// A product whose pass meets a missing stored copy (a message box) between
// two copies, and a file in use (the restart window at the end).
struct WindowsOfARun {
  std::string newA = "new A " + std::string(30, 'A'), newZ = "new Z " + std::string(30, 'Z');
  void Lay(FakeMachine& m, bool inUse) const {
    m.AddFolder("C:\\PROD\\APP\\install");
    Product p;
    p.installList = {"A.DLL,$(WinSysPath),,,9,2.0.0.0,A", "N.DLL,$(WinSysPath),,,9,2.0.0.0,A",
                     "Z.DLL,$(WinSysPath),,,9,2.0.0.0,A", "U.DLL,$(WinSysPath),,,9,2.0.0.0,A"};
    LayProduct(m, p);
    for (const char* n : {"A", "N", "Z", "U"})
      m.AddVersionedFile(kSys + n + ".DLL", 1, 0, 0, 0, std::string("old ") + n);
    m.AddVersionedFile(kInst + "A.DLL", 2, 0, 0, 0, newA);
    m.AddVersionedFile(kInst + "Z.DLL", 2, 0, 0, 0, newZ);
    m.AddVersionedFile(kInst + "U.DLL", 2, 0, 0, 0, "new U");
    m.File(kSys + "U.DLL")->InUse = inUse;
  }
};

// No window that waits for a person is shown while the run holds the
// lock: the message box of the pass, the error box and the check window's
// wait at the end, the restart window.
TEST(RepairLock, NoWindowWaitsForAPersonWhileTheRunHoldsTheLock) {
  struct Case {
    const char* name;
    bool inUse;
    bool settleFirst;  // an unchanged list: the error box and the wait
    std::vector<std::string> windows;
  } cases[] = {
      {"changed list, file in use", true, false,
       {"message box", "restart window"}},
      {"unchanged list, an error", false, true,
       {"message box", "message box", "check window"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowsOfARun w;
    FakeMachine m;
    w.Lay(m, c.inUse);
    if (c.settleFirst) {
      RunCatching(m, "R");
      for (const char* n : {"A", "Z"})
        m.AddVersionedFile(kSys + n + ".DLL", 1, 0, 0, 0, std::string("old ") + n);
      m.messageBoxes.clear();
      m.lockRequests.clear();
    }
    std::vector<std::string> seen;
    m.whileWindowOpen = [&](const std::string& window) { seen.push_back(window); };
    m.pressExitInLoop = true;
    RunCatching(m);
    EXPECT_EQ(seen, c.windows);
    EXPECT_EQ(m.windowsWithLockHeld, Lines{});
    // Taken at the first write, again after the box for the next copy.
    EXPECT_GE(m.lockRequests.size(), 2u);
    EXPECT_EQ(m.Content(kSys + "A.DLL"), w.newA);
    EXPECT_EQ(m.Content(kSys + "Z.DLL"), w.newZ);
    EXPECT_EQ(m.HasFile(kRestartMarker), c.inUse);
    EXPECT_FALSE(m.repairLockHeld);
  }
}

// While this run's box is open another run repairs the next file: the lock
// is taken again before the next write, and the line decided again.
TEST(RepairLock, AfterAWindowTheNextWriteTakesTheLockAgainAndDecidesAgain) {
  const WindowsOfARun w;
  FakeMachine m;
  w.Lay(m, false);
  m.whileWindowOpen = [&](const std::string& window) {
    if (window == "message box" && m.Content(kSys + "Z.DLL") == "old Z")
      m.AddVersionedFile(kSys + "Z.DLL", 2, 0, 0, 0, "theirs");
  };
  const Outcome o = RunProgram(m, "R");
  EXPECT_EQ(m.Content(kSys + "Z.DLL"), "theirs");
  EXPECT_EQ(m.Content(kSys + "A.DLL"), w.newA);
  EXPECT_EQ(m.Content(kSys + "U.DLL"), "new U");
  EXPECT_EQ(std::count(o.log.begin(), o.log.end(), "  SIKERES MASOLAS:Z.DLL"), 0);
  EXPECT_EQ(std::count(o.log.begin(), o.log.end(), "  SIKERES MASOLAS:U.DLL"), 1);
  ASSERT_EQ(m.lockRequests.size(), 2u);
  EXPECT_EQ(m.lockRequests[0].first, m.lockRequests[1].first);
}

// A changed product whose start-menu group name gets a box (it holds a
// "."): the box waits for a person before each shortcut, the lock let go.
// Its one component is up to date, so only the refresh writes.
void LayGroupNameBox(FakeMachine& m) {
  m.AddFolder("C:\\PROD\\APP\\install");
  Product p;
  p.installList = {"A.DLL,$(WinSysPath),,,9,2.0.0.0,A"};
  LayProduct(m, p);
  m.AddVersionedFile(kSys + "A.DLL", 2, 0, 0, 0, "A");
  m.AddVersionedFile(kInst + "A.DLL", 2, 0, 0, 0, "A");
  m.AddFolder(m.programsFolderCommon);
  m.AddFile("C:\\PROD\\TERMAPP\\UnInstall.exe", "MZ");
  m.AddFile(kInst + "TELEP.DEF",
            "[IconGroups]\r\nName=\"Prod v1.0\"\r\nIcon1=\"Term\"\r\nTitle1=\"TERM.EXE\"\r\n"
            "Icon2=\"Doc\"\r\nTitle2=\"DOC.PDF\"\r\n");
}

// The shortcuts after the group name's box pass the gate as every write
// does: the lock is taken again; when another run did the refresh while
// the box waited, this run makes nothing more of it; when the other still
// holds the lock after the wait, this run writes nothing at all.
TEST(RepairLock, AfterTheGroupNameBoxEachShortcutPassesTheGate) {
  const std::string uninstallKey =
      "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ordovan Demo";
  struct Case {
    const char* name;
    bool otherRefreshes;  // else the other keeps the lock past the wait
    bool other;
    size_t links;  // made by both runs
    size_t boxes;
    bool refreshed;  // the marker list and the uninstall entry are there
  } cases[] = {
      {"no one else", false, false, 2, 2, true},
      {"another run refreshes meanwhile", true, true, 2, 3, true},
      {"another run holds the lock past the wait", false, true, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine m;
    LayGroupNameBox(m);
    bool arranged = !c.other;
    m.whileWindowOpen = [&](const std::string& window) {
      if (window != "message box" || arranged) return;
      arranged = true;
      m.repairLockBusy = true;
      m.keptPastTimeout = !c.otherRefreshes;
      m.whileWaitingForLock = [&] {
        const std::string own = m.modulePath;
        m.modulePath = "C:\\PROD\\APP\\ORDOVAN2.EXE";
        RunCatching(m, "R");
        m.modulePath = own;
      };
    };
    m.pressExitInLoop = true;
    const Outcome o = RunProgram(m, "R");
    EXPECT_EQ(m.shellLinkCalls.size(), c.links);
    EXPECT_EQ(m.messageBoxes.size(), c.boxes);
    EXPECT_EQ(m.HasFile(kMarker), c.refreshed);
    EXPECT_EQ(m.HasKey(kHkeyLocalMachine, uninstallKey), c.refreshed);
    EXPECT_EQ(m.windowsWithLockHeld, Lines{});
    // Taken for the refresh, then again after each box.
    if (!c.other) {
      EXPECT_EQ(m.lockRequests.size(), 3u);
    }
    EXPECT_EQ(Logged(o.log, "! Egy másik futás javítja a telepítést; a várakozási idő lejárt, "
                            "nincs javítás."),
              c.other && !c.otherRefreshes);
  }
}

// A lock that another holds past the wait, and one whose name was taken
// first with a DACL that refuses everyone: both are held, never "no lock".
// The run waits 10 minutes, interactive or not, writes nothing, and ends
// as a run that gave up: 1618 unattended, the error and its line else.
TEST(RepairLock, AHeldOrSquattedLockEndsTheWaitAfterTenMinutesWithoutWriting) {
  struct Case {
    const char* name;
    bool squatted;
    const char* commandLine;
    int32_t code;
  } cases[] = {{"held, interactive", false, "R", 0},
               {"squatted, interactive", true, "R", 0},
               {"held, unattended", false, "/ORDOVAN-UNATTENDED R", 1618},
               {"squatted, unattended", true, "/ORDOVAN-UNATTENDED R", 1618}};
  const std::string gaveUp =
      "! Egy másik futás javítja a telepítést; a várakozási idő lejárt, nincs javítás.";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Repair r;
    FakeMachine m;
    r.Lay(m);
    m.File(kSys + "B.DLL")->InUse = false;
    m.repairLockBusy = !c.squatted;
    m.keptPastTimeout = !c.squatted;
    m.repairLockSquatted = c.squatted;
    m.pressExitInLoop = true;
    const Outcome o = RunProgram(m, c.commandLine);
    ASSERT_EQ(m.lockRequests.size(), 1u);
    EXPECT_EQ(m.lockRequests[0].second, 600000u);
    EXPECT_EQ(o.code, c.code);
    EXPECT_FALSE(m.HasFile(kMarker));
    EXPECT_EQ(m.Content(kSys + "X.DLL"), r.oldX);
    EXPECT_FALSE(m.HasFile(kSys + "M.DLL"));
    EXPECT_TRUE(m.started.empty());
    EXPECT_TRUE(Logged(o.log, gaveUp));
    if (std::string(c.commandLine) == "R") {
      // The person sees why in the check window's error list.
      const auto& errors = m.listItems[Control::ErrorsList];
      EXPECT_NE(std::find(errors.begin(), errors.end(), " " + Cp1250(gaveUp.substr(2))),
                errors.end());
    }
  }
}

TEST(RepairLock, WithoutALockTheRunRepairsAsBefore) {
  const Repair r;
  FakeMachine m;
  r.Lay(m);
  m.File(kSys + "B.DLL")->InUse = false;
  m.repairLockFails = true;
  RunCatching(m);
  r.ExpectRepaired(m);
  EXPECT_EQ(m.started.size(), 1u);
}

}  // namespace
}  // namespace ordovan
