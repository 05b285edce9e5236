// Files in use during the pass, registrations across copy and
// verification, and the counters of the summary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/ComponentPass.h"
#include "tests/scenario/test_pass_fixture.h"

namespace ordovan {
namespace {

using test::Ansi;
using test::PassBench;

using Lines = std::vector<std::string>;

// Copies of the bench constants as std::string, so paths can be joined with +.
const std::string kSys = PassBench::kSys;
const std::string kInst = PassBench::kInstall;

void InUseOlderDll(PassBench& b) {
  b.m.AddVersionedFile(kSys + "X.DLL", 1, 0, 0, 0, "old");
  b.m.File(kSys + "X.DLL")->InUse = true;
  b.m.AddVersionedFile(kInst + "X.DL_", 2, 0, 0, 0, "new");
  b.List({"X.DLL,$(WinSysPath)\\,$(DLLSelfRegister),,1024,2.0.0.0,A,X.DL_"});
}

// On the NT family the stored copy is staged as xx0.bak beside the target, and a delayed move from
// it onto X.DLL is recorded; the old bytes stay in place and the exit code becomes 1.
TEST(ComponentPassInUse, NtSchedulesTheReplacementAndAsksForARestart) {
  PassBench b;
  b.run.state.Verbose = true;
  InUseOlderDll(b);
  RunComponentPass(b.run);

  EXPECT_TRUE(b.run.tally.RestartNeeded());
  EXPECT_EQ(b.run.tally.ExitCode(), 1);
  EXPECT_EQ(b.m.Content(kSys + "X.DLL"), "old");
  EXPECT_EQ(b.m.Content(kSys + "xx0.bak"), "new");
  ASSERT_EQ(b.m.delayedMoves.size(), 1u);
  EXPECT_EQ(b.m.delayedMoves[0].Target, kSys + "X.DLL");
  // The old file is registered again by the verification; the line has its
  // report already, so the verification stays quiet.
  EXPECT_EQ(b.Log(),
            Ansi({"  Újraindítás kell. File:X.DLL",
                  "X.DLL VER: ( 1.0.0.0 - 2.0.0.0) SIZE: ( 3 - 1024)",
                  "BOOTSTRAP SZÜKSÉGES (C:\\PROD\\APP\\INSTALL\\X.DL_,C:\\WINDOWS\\system32\\X.DLL)",
                  "BOOTSTRAP NT MÁSOLÁS FORRAS = C:\\PROD\\APP\\INSTALL\\X.DL_",
                  "BOOTSTRAP NT MÁSOLÁS CEL    = C:\\WINDOWS\\system32\\xx0.bak",
                  "NT MOVEFILEEX(C:\\WINDOWS\\system32\\xx0.bak,C:\\WINDOWS\\system32\\X.DLL"}));
  // The single registration call is the verification's, made on the old file still in place.
  EXPECT_EQ(b.m.dllCalls.size(), 1u);
  EXPECT_TRUE(b.Items(Control::OperationsList).empty());
  EXPECT_TRUE(b.Items(Control::ErrorsList).empty());
  EXPECT_EQ(b.run.tally.CopyErrors(), 0);
}

TEST(ComponentPassInUse, FullCheckStagesALoadedDllOfTheSameVersionWithOtherBytes) {
  // The loaded DLL can be read, so the byte check sees the difference; it
  // cannot be replaced, so it goes the restart way, and nothing is lost.
  PassBench b;
  b.run.state.Verbose = true;
  b.run.Prepare([&](RunSetup& s) { s.FullCheck = true; });
  b.m.AddVersionedFile(kSys + "X.DLL", 2, 0, 0, 0, "bad bytes");
  b.m.File(kSys + "X.DLL")->InUse = true;
  b.m.AddVersionedFile(kInst + "X.DLL", 2, 0, 0, 0, "new bytes");
  // Without a source field in the list line, the stored copy is INSTALL\X.DLL itself; "bad bytes"
  // and "new bytes" are both 9 bytes long, giving "SIZE: ( 9 - 9)" with equal versions.
  b.List({"X.DLL,$(WinSysPath)\\,,,9,2.0.0.0,A"});
  RunComponentPass(b.run);

  EXPECT_TRUE(b.run.tally.RestartNeeded());
  EXPECT_EQ(b.run.tally.ExitCode(), 1);
  EXPECT_EQ(b.m.Content(kSys + "X.DLL"), "bad bytes");
  EXPECT_EQ(b.m.Content(kSys + "xx0.bak"), "new bytes");
  ASSERT_EQ(b.m.delayedMoves.size(), 1u);
  EXPECT_EQ(b.m.delayedMoves[0].Source, kSys + "xx0.bak");
  EXPECT_EQ(b.m.delayedMoves[0].Target, kSys + "X.DLL");
  const Lines log = b.Log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], Ansi({"  Újraindítás kell. File:X.DLL"})[0]);
  EXPECT_EQ(log[1], "X.DLL VER: ( 2.0.0.0 - 2.0.0.0) SIZE: ( 9 - 9)");
  EXPECT_TRUE(b.Items(Control::ErrorsList).empty());
}

TEST(ComponentPassInUse, AfterARestartItIsOnlyLogged) {
  PassBench b;
  // With the restart already made, the file is neither staged nor moved; the line is only logged
  // and counted as a copy error.
  b.run.tally.RestartAlreadyMade();
  b.run.state.Verbose = true;  // to see the log; a real run is quiet here
  InUseOlderDll(b);
  RunComponentPass(b.run);

  EXPECT_FALSE(b.run.tally.RestartNeeded());
  EXPECT_TRUE(b.m.delayedMoves.empty());
  EXPECT_FALSE(b.m.HasFile(kSys + "xx0.bak"));
  // Not reported, so the verification reports the registration of the old file.
  EXPECT_EQ(b.Log(), Ansi({"Már volt újraindítás: X.DLL",
                           "X.DLL VER: ( 1.0.0.0 - 2.0.0.0) SIZE: ( 3 - 1024)",
                           "  'V' DLLRegister - OK         :X.DLL(1.0.0.0 - 2.0.0.0)"}));
  EXPECT_EQ(b.run.tally.CopyErrors(), 1);
}

TEST(ComponentPassInUse, Win98WritesWininit) {
  PassBench b;
  b.UseWin98();
  InUseOlderDll(b);
  RunComponentPass(b.run);
  EXPECT_TRUE(b.run.tally.RestartNeeded());
  // Windows 98 gets a [rename] entry written as target=source instead of a delayed move.
  EXPECT_EQ(b.Lines("C:\\WINDOWS\\WININIT.INI"),
            (Lines{"[rename]", kSys + "X.DLL=" + kSys + "xx0.bak"}));
  EXPECT_TRUE(b.m.delayedMoves.empty());
}

TEST(ComponentPassInUse, MissingTargetInUseShowsDashAsVersionText) {
  PassBench b;
  b.run.state.Verbose = true;
  // The target folder refuses new files: the copy fails like an in-use one.
  b.m.AddFolder("C:\\LOCKED");
  b.m.RefuseNewFilesIn("C:\\LOCKED");
  b.m.AddFile(kInst + "X.DLL", "new");
  b.List({"X.DLL,C:\\LOCKED,,,1024,2.0"});
  RunComponentPass(b.run);
  const Lines log = b.Log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], sim::Cp1250("  Újraindítás kell. File:X.DLL"));
  // A missing target has "-" as its version text and -1 as its size.
  EXPECT_EQ(log[1], "X.DLL VER: ( -) SIZE: ( -1 - 1024)");
  // Nothing could be staged either: the file stays old after a restart.
  EXPECT_TRUE(b.m.delayedMoves.empty());
  EXPECT_EQ(b.run.tally.CopyErrors(), 1);
}

TEST(ComponentPassRegistration, VerboseRunRegistersUpToDateComponentsAgain) {
  PassBench b;
  b.run.state.Verbose = true;
  b.m.AddVersionedFile(kSys + "X.TLB", 2, 0, 0, 0, "tlb");
  b.m.AddVersionedFile(kInst + "X.TLB", 2, 0, 0, 0, "tlb");
  b.m.AddVersionedFile(kSys + "Y.DLL", 2, 0, 0, 0, "dll");
  b.m.AddVersionedFile(kInst + "Y.DLL", 2, 0, 0, 0, "dll");
  b.List({"X.TLB,$(WinSysPath)\\,$(TLBRegister),,3,2.0.0.0",
          "Y.DLL,$(WinSysPath)\\,$(DLLSelfRegister),,3,2.0.0.0"});
  RunComponentPass(b.run);
  EXPECT_EQ(b.Log(), (Lines{"  'V' TLBRegister - OK     :X.TLB",
                            "  'V' DLLRegister - OK         :Y.DLL(2.0.0.0 - 2.0.0.0)"}));
  EXPECT_EQ(b.Items(Control::OperationsList), (Lines{" X.TLB\tTLB Self", " Y.DLL\tDLL Self OK"}));
  // The check list names each file twice in a verbose run.
  EXPECT_EQ(b.Items(Control::CheckList), (Lines{" X.TLB", " X.TLB", " Y.DLL", " Y.DLL"}));
}

TEST(ComponentPassRegistration, QuietRunLeavesUpToDateComponentsAlone) {
  PassBench b;
  b.m.AddVersionedFile(kSys + "X.TLB", 2, 0, 0, 0, "tlb");
  b.m.AddVersionedFile(kInst + "X.TLB", 2, 0, 0, 0, "tlb");
  b.List({"X.TLB,$(WinSysPath)\\,$(TLBRegister),,3,2.0.0.0"});
  RunComponentPass(b.run);
  // Without Verbose, an up-to-date type library is not registered and no operation is listed.
  EXPECT_TRUE(b.m.tlbCalls.empty());
  EXPECT_TRUE(b.m.listItems[Control::OperationsList].empty());
}

TEST(ComponentPassRegistration, CopiedDllIsRegisteredTwiceButReportedOnce) {
  PassBench b;
  b.run.state.Verbose = true;
  b.m.AddVersionedFile(kInst + "Y.DLL", 2, 0, 0, 0, "dll");
  b.List({"Y.DLL,$(WinSysPath)\\,$(DLLSelfRegister),,3,2.0.0.0"});
  RunComponentPass(b.run);
  // The copied DLL is registered once after the copy and once by the verification, yet the log and
  // the operations list show it once.
  EXPECT_EQ(b.m.dllCalls, (Lines{kSys + "Y.DLL", kSys + "Y.DLL"}));
  EXPECT_EQ(b.Log(), Lines{"  SIKERES    $(DllSelfRegister):Y.DLL(-)"});
  EXPECT_EQ(b.Items(Control::OperationsList), Lines{" Y.DLL\tDLL Self OK"});
}

TEST(ComponentPassRegistration, FailedTlbCountsOnceAcrossVerification) {
  PassBench b;
  b.run.state.Verbose = true;
  b.m.AddFile(kInst + "X.TLB", "tlb");
  // A result of 1 for the system copy makes its registration count as failed, as the expectations
  // below show.
  b.m.tlbResults[kSys + "X.TLB"] = 1;
  b.List({"X.TLB,$(WinSysPath)\\,$(TLBRegister),,3,1.0"});
  RunComponentPass(b.run);
  EXPECT_EQ(b.m.tlbCalls.size(), 2u);
  // Two registration calls, but the error counter and the errors list take the failure once.
  EXPECT_EQ(b.run.tally.TypeLibraryErrors(), 1);
  EXPECT_EQ(b.Items(Control::ErrorsList), Lines{" X.TLB\tTLB Self Hiba"});
  EXPECT_EQ(b.Log(), Lines{"! SIKERTELEN $(TLBRegister):X.TLB"});
}

TEST(ComponentPassRegistration, MisspeltKindIsCopiedSilently) {
  PassBench b;
  b.run.state.Verbose = true;
  b.m.AddFile(kInst + "Y.DLL", "dll");
  // The kind text differs in case from $(DLLSelfRegister), and the test expects a plain copy with
  // no registration and no report.
  b.List({"Y.DLL,$(WinSysPath)\\,$(DllSelfRegister),,3,2.0"});
  RunComponentPass(b.run);
  EXPECT_EQ(b.m.Content(kSys + "Y.DLL"), "dll");
  EXPECT_TRUE(b.m.dllCalls.empty());
  EXPECT_TRUE(b.Log().empty());
  EXPECT_TRUE(b.Items(Control::OperationsList).empty());
}

TEST(ComponentPassRegistration, RefusedRegistrationEndsThePassAtOnce) {
  PassBench b;
  b.m.AddFile(kInst + "Y.DLL", "dll");
  b.m.AddFile(kInst + "Z.DLL", "dll");
  // A result of 5 for Y.DLL makes the pass stop at that line, as the expectations below show.
  b.m.dllResults[kSys + "Y.DLL"] = 5;
  b.List({"Y.DLL,$(WinSysPath)\\,$(DLLSelfRegister),,3,2.0", "Z.DLL,$(WinSysPath)\\,,,3,2.0"});
  const PassResult pass = RunComponentPass(b.run);
  ASSERT_TRUE(pass.ending);
  EXPECT_EQ(pass.ending->code, 0);
  // The pass returns the end; only the start-up ends the process.
  EXPECT_FALSE(b.m.endedWith);
  ASSERT_EQ(pass.lines.size(), 1u);
  EXPECT_EQ(pass.lines[0].fileName, "Y.DLL");
  // Z.DLL comes after the stopping line and is never copied.
  EXPECT_FALSE(b.m.HasFile(kSys + "Z.DLL"));
}

TEST(ComponentPassCounters, ProtectedFilesAreCountedWhereWindowsGuardsThem) {
  struct Case {
    const char* osCode;
    uint32_t lastError;
    int32_t protectedCount;
  } cases[] = {
      {"6", 2, 1},  // XP: the outdated protected file is counted
      {"5", 2, 1},
      {"2", 2, 0},  // Windows 98 has no such protection: not asked
      {"6", 31, 1},  // an error on the unprotected file is ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("OsCode ") + c.osCode);
    PassBench b;
    // The code text is dereferenced, so every text in the table must parse.
    b.run.Prepare([&](RunSetup& s) { s.Os = *OsCodeFromText(c.osCode); });
    // The last case differs only in the error the machine reports, and the count stays 1.
    b.m.sfcLastError = c.lastError;
    b.m.AddVersionedFile(kSys + "COMCTL32.DLL", 5, 0, 0, 0, "old");
    b.m.AddVersionedFile(kSys + "OTHER.DLL", 1, 0, 0, 0, "old");
    b.m.AddFile(kInst + "COMCTL32.DLL", "new");
    b.m.AddFile(kInst + "OTHER.DLL", "new");
    b.m.AddFile(kInst + "FRESH.DLL", "new");
    // Protection is looked up by the upper-cased full path.
    b.m.protectedFiles.insert(sim::Upper(kSys + "COMCTL32.DLL"));
    b.List({"COMCTL32.DLL,$(WinSysPath)\\,,,3,6.0", "OTHER.DLL,$(WinSysPath)\\,,,3,2.0",
            "FRESH.DLL,$(WinSysPath)\\,,,3,2.0"});
    RunComponentPass(b.run);
    EXPECT_EQ(b.run.tally.ProtectedFiles(), c.protectedCount);
    // Whatever the count, the protected file is replaced and the missing FRESH.DLL is installed.
    EXPECT_EQ(b.m.Content(kSys + "COMCTL32.DLL"), "new");
    EXPECT_EQ(b.m.Content(kSys + "FRESH.DLL"), "new");
  }
}

}  // namespace
}  // namespace ordovan
