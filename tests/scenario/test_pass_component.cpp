// The component pass over INSTALL.LST on the in-memory machine: what it
// copies, what it reports in the lists and what it logs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "components/ComponentPass.h"
#include "tests/scenario/test_pass_fixture.h"

namespace ordovan {
namespace {

using test::Ansi;
using sim::Cp1250;
using test::PassBench;

using Lines = std::vector<std::string>;

// Both paths are taken from the bench, so every file laid or checked here lands in the same system
// and install folders that the bench's session resolves.
const std::string kSys = PassBench::kSys;
const std::string kInst = PassBench::kInstall;

// Verbose is on, so any line that got processed would leave a list item. Here none may do so: the
// comment and empty lines, a line whose system field names another system on this default bench,
// and lines whose later fields are empty or written as "a" or " A".
TEST(ComponentPass, LinesForOtherSystemsAndCommentsLeaveNoTrace) {
  PassBench b;
  b.run.state.Verbose = true;
  b.List({"; comment,$(WinPath)\\", "", "X.DLL,$(WinSysPath)\\,,,10,1.0,2", "Y.DLL,$(WinSysPath),,,,,a",
          "Z.DLL,$(WinSysPath),,,,, A", "W.DLL,$(WinSysPath),,,,,"});
  RunComponentPass(b.run);
  EXPECT_TRUE(b.m.listItems.empty());
  EXPECT_TRUE(b.Log().empty());
  EXPECT_TRUE(b.m.messageBoxes.empty());
  // An exit code of 0 means no line needed a stored copy.
  EXPECT_EQ(b.run.tally.ExitCode(), 0);
  EXPECT_FALSE(b.m.HasFile(kSys + "X.DLL"));
}

TEST(ComponentPass, LineForThisSystemOnlyAppliesHere) {
  PassBench b;
  b.UseWin98();
  // The Win98 bench gets its own system folder, so $(WinSysPath) resolves there. The line's system
  // field "2", which the default bench skips, applies here.
  b.run.Prepare([&](RunSetup& s) { s.SystemFolder = "C:\\WINDOWS\\SYSTEM\\"; });
  b.m.AddFile(kInst + "X.DL_", "new");
  b.List({"X.DLL,$(WinSysPath)\\,,,3,1.0,2,X.DL_"});
  RunComponentPass(b.run);
  // The eighth field names the stored copy (X.DL_), yet the target keeps the first field's name.
  EXPECT_EQ(b.m.Content("C:\\WINDOWS\\SYSTEM\\X.DLL"), "new");
}

TEST(ComponentPass, UpToDateComponentOnlyInTheCheckList) {
  PassBench b;
  b.run.state.Verbose = true;
  b.m.AddVersionedFile(kSys + "X.DLL", 2, 0, 0, 0, "installed");
  b.m.AddVersionedFile(kInst + "X.DLL", 2, 0, 0, 0, "stored!");
  b.List({"X.DLL,$(WinSysPath)\\,,,7,2.0.0.0"});
  RunComponentPass(b.run);
  EXPECT_EQ(b.Items(Control::CheckList), Lines{" X.DLL"});
  EXPECT_TRUE(b.Items(Control::OperationsList).empty());
  EXPECT_TRUE(b.Items(Control::ErrorsList).empty());
  EXPECT_TRUE(b.Log().empty());
  EXPECT_EQ(b.m.Content(kSys + "X.DLL"), "installed");
  EXPECT_EQ(b.run.tally.ExitCode(), 0);
}

TEST(ComponentPass, MissingOrOlderFileIsReplacedAndReported) {
  struct Case {
    const char* name;
    bool installed;
    uint16_t installedMajor;
    const char* listVersion;
    bool replaced;
  } cases[] = {
      {"missing target", false, 0, "2.0", true},
      {"older target", true, 1, "2.0.0.0", true},
      {"newer target", true, 3, "2.0.0.0", false},
      {"remainder in revision: 2.1 is 2.0.0.1", true, 2, "2.1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PassBench b;
    b.run.state.Verbose = true;
    if (c.installed) b.m.AddVersionedFile(kSys + "X.DLL", c.installedMajor, 0, 0, 0, "old");
    b.m.AddVersionedFile(kInst + "X.DL_", 2, 0, 0, 1, "new");
    b.List({std::string("X.DLL,$(WinSysPath)\\,,,3,") + c.listVersion + ",A,X.DL_"});
    RunComponentPass(b.run);
    EXPECT_EQ(b.m.Content(kSys + "X.DLL"), c.replaced ? "new" : "old");
    // Each replacement makes the exit code 1; leaving the file leaves it 0.
    EXPECT_EQ(b.run.tally.ExitCode(), c.replaced ? 1 : 0);
    if (c.replaced) {
      EXPECT_EQ(b.Log(), Lines{"  SIKERES MASOLAS:X.DLL"});
      EXPECT_EQ(b.Items(Control::OperationsList), Ansi({" X.DLL\tMásolás rendben"}));
    } else {
      EXPECT_TRUE(b.Log().empty());
      EXPECT_TRUE(b.Items(Control::OperationsList).empty());
    }
  }
}

// The read-only attribute on an outdated target does not stop the copy.
TEST(ComponentPass, ReadOnlyOutdatedFileIsStillReplaced) {
  PassBench b;
  b.m.AddVersionedFile(kSys + "X.DLL", 1, 0, 0, 0, "old");
  b.m.File(kSys + "X.DLL")->Attributes = kAttrReadOnly;
  b.m.AddVersionedFile(kInst + "X.DLL", 2, 0, 0, 0, "new");
  b.List({"X.DLL,$(WinSysPath)\\,,,3,2.0.0.0"});
  RunComponentPass(b.run);
  EXPECT_EQ(b.m.Content(kSys + "X.DLL"), "new");
}

// Versions match, so nothing is copied. The absent stored copy X.DL_ is still logged, listed as an
// error and sets ErrorReported, while the installed file stays untouched.
TEST(ComponentPass, UpToDateWithStoredCopyMissingIsAnErrorButNotReplaced) {
  PassBench b;
  b.run.state.Verbose = true;
  b.m.AddVersionedFile(kSys + "X.DLL", 2, 0, 0, 0, "installed");
  b.List({"X.DLL,$(WinSysPath)\\,,,3,2.0.0.0,A,X.DL_"});
  RunComponentPass(b.run);
  EXPECT_EQ(b.Log(), Ansi({"! FÁJL HIÁNYZIK:X.DL_"}));
  EXPECT_EQ(b.Items(Control::ErrorsList), Ansi({" X.DL_  \tNem található!"}));
  EXPECT_EQ(b.Items(Control::CheckList), Lines{" X.DLL"});
  EXPECT_TRUE(b.run.tally.ErrorReported());
  EXPECT_EQ(b.m.Content(kSys + "X.DLL"), "installed");
}

// Both files are laid without a version. In the cases here, only a differing length leads to an
// overwrite, and an in-use target keeps its bytes. Either way the line only shows in the check
// list, with no log line and exit code 0.
TEST(ComponentPass, UnversionedFileOfAnotherLengthIsOverwrittenSilently) {
  struct Case {
    const char* name;
    const char* installed;
    const char* stored;
    bool inUse;
    const char* after;
  } cases[] = {
      {"other length", "short", "the stored copy", false, "the stored copy"},
      {"same length", "same length bytes", "SAME LENGTH BYTES", false, "same length bytes"},
      {"other length, in use", "short", "the stored copy", true, "short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PassBench b;
    b.run.state.Verbose = true;
    b.m.AddFile(kSys + "R.TXT", c.installed).InUse = c.inUse;
    b.m.AddFile(kInst + "R.TXT", c.stored);
    b.List({"R.TXT,$(WinSysPath)\\,,,15,1.0"});
    RunComponentPass(b.run);
    EXPECT_EQ(b.m.Content(kSys + "R.TXT"), c.after);
    EXPECT_EQ(b.Items(Control::CheckList), Lines{" R.TXT"});
    EXPECT_TRUE(b.Items(Control::OperationsList).empty());
    EXPECT_TRUE(b.Log().empty());
    EXPECT_EQ(b.run.tally.ExitCode(), 0);
  }
}

// With verbose off the bitmap is not copied, yet the operations list, the exit code of 1 and the
// zero copy errors read exactly as in the verbose run that copies it.
TEST(ComponentPass, BitmapInAQuietRunIsNotCopiedButReportedAsCopied) {
  for (bool verbose : {false, true}) {
    SCOPED_TRACE(verbose ? "verbose" : "quiet");
    PassBench b;
    b.run.state.Verbose = verbose;
    b.m.AddFile(kInst + "LOGO.bmp", "picture");
    b.List({"LOGO.bmp,$(AppPath)\\,,,7,1.0"});
    RunComponentPass(b.run);
    EXPECT_EQ(b.m.HasFile("C:\\PROD\\LOGO.bmp"), verbose);
    EXPECT_EQ(b.Items(Control::OperationsList), Ansi({" LOGO.bmp\tMásolás rendben"}));
    EXPECT_EQ(b.run.tally.ExitCode(), 1);
    EXPECT_EQ(b.run.tally.CopyErrors(), 0);
  }
}

// Macro names match with case, so $(winpath) is unknown just like $(Nope). The message quotes the
// folder field with a backslash added, in quiet and verbose runs alike, and nothing is listed or
// logged.
TEST(ComponentPass, UnknownMacroShowsAMessageAndSkipsTheLine) {
  for (bool verbose : {false, true}) {
    PassBench b;
    b.run.state.Verbose = verbose;
    b.m.AddFile(kInst + "X.DLL", "x");
    b.List({"X.DLL,$(winpath)\\,,,1,1.0", "Y.DLL,$(Nope)X,,,1,1.0"});
    RunComponentPass(b.run);
    ASSERT_EQ(b.m.messageBoxes.size(), 2u);
    EXPECT_EQ(b.m.messageBoxes[0].Text, Cp1250("Nem értelmezhető a >$(winpath)\\<. Nincs ellenőrzés!"));
    EXPECT_EQ(b.m.messageBoxes[0].Caption, "Hiba");
    // The mask 0xF0 keeps only the icon bits of the message box flags.
    EXPECT_EQ(b.m.messageBoxes[0].Flags & 0xF0, kMbIconError);
    EXPECT_EQ(b.m.messageBoxes[1].Text, Cp1250("Nem értelmezhető a >$(Nope)X\\<. Nincs ellenőrzés!"));
    EXPECT_TRUE(b.m.listItems.empty());
    EXPECT_TRUE(b.Log().empty());
    EXPECT_EQ(b.run.tally.ExitCode(), 0);
  }
}

// No file may be created in C:\, so C:\NEWDIR cannot be made. The message, its "! " log line and
// one copy error make up the report. No delayed move is staged.
TEST(ComponentPass, NoTargetFolderIsReportedAndNotRegistered) {
  PassBench b;
  b.run.state.Verbose = true;
  b.m.RefuseNewFilesIn("C:\\");
  b.m.AddFile(kInst + "X.DLL", "x");
  b.List({"X.DLL,C:\\NEWDIR,$(DLLSelfRegister),,1,1.0"});
  RunComponentPass(b.run);
  const std::string text = Cp1250("Nincs ilyen könyvtár (C:\\NEWDIR\\X.DLL). Nem frissíthető.");
  ASSERT_EQ(b.m.messageBoxes.size(), 1u);
  EXPECT_EQ(b.m.messageBoxes[0].Text, text);
  EXPECT_EQ(b.m.messageBoxes[0].Caption, "Hiba");
  // The verification still registers it, but the line already has its report.
  EXPECT_EQ(b.Log(), Lines{"! " + text});
  EXPECT_EQ(b.m.dllCalls.size(), 1u);
  EXPECT_TRUE(b.Items(Control::OperationsList).empty());
  EXPECT_TRUE(b.m.delayedMoves.empty());
  EXPECT_EQ(b.run.tally.CopyErrors(), 1);
}

// Without its stored copy nothing is touched, and the line never reads as
// copied: the message, the log line and the copy error only.
TEST(ComponentPass, StoredCopyMissingWhileReplacingLeavesTheFileAndIsNeverACopy) {
  struct Case {
    const char* name;
    bool installed;  // an older DLL is there
    bool fullCheck;  // H: the byte check finds the missing copy "different"
    Lines log;
  } cases[] = {
      {"missing target", false, false, Ansi({"! Nincs ilyen fájl (X.DLL). Nem ellenőrizhető."})},
      {"older target", true, false,
       Ansi({"! FÁJL HIÁNYZIK:X.DL_", "! Nincs ilyen fájl (X.DLL). Nem ellenőrizhető."})},
      {"up-to-date target, H", true, true,
       Ansi({"! FÁJL HIÁNYZIK:X.DL_", "! Nincs ilyen fájl (X.DLL). Nem ellenőrizhető."})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PassBench b;
    b.run.state.Verbose = true;
    b.run.Prepare([&](RunSetup& s) { s.FullCheck = c.fullCheck; });
    if (c.installed) {
      b.m.AddVersionedFile(kSys + "X.DLL", c.fullCheck ? 2 : 1, 0, 0, 0, "installed");
      b.m.File(kSys + "X.DLL")->Attributes = kAttrReadOnly | kAttrArchive;
    }
    b.List({"X.DLL,$(WinSysPath)\\,$(DLLSelfRegister),,1,2.0.0.0,A,X.DL_"});
    RunComponentPass(b.run);
    ASSERT_EQ(b.m.messageBoxes.size(), 1u);
    EXPECT_EQ(b.m.messageBoxes[0].Text, Cp1250("Nincs ilyen fájl (X.DLL). Nem ellenőrizhető."));
    EXPECT_EQ(b.Log(), c.log);
    EXPECT_EQ(b.run.tally.CopyErrors(), 1);
    EXPECT_TRUE(b.Items(Control::OperationsList).empty());
    EXPECT_EQ(b.run.tally.ExitCode(), 1);
    if (c.installed) {
      EXPECT_EQ(b.m.Content(kSys + "X.DLL"), "installed");
      // The attributes prove the replace path never cleared read-only on the installed file before
      // finding the copy missing.
      EXPECT_EQ(b.m.File(kSys + "X.DLL")->Attributes, kAttrReadOnly | kAttrArchive);
    } else {
      EXPECT_FALSE(b.m.HasFile(kSys + "X.DLL"));
    }
    // Not registered as if copied; only the verification registers again.
    EXPECT_EQ(b.m.dllCalls.size(), 1u);
  }
}

// The first listed version cannot be compared, which leaves the older installed file as it is.
// With no eighth field the stored copy's name is X.DLL itself.
TEST(ComponentPass, VersionTooLargeSkipsTheComparisonOnly) {
  PassBench b;
  b.run.state.Verbose = true;
  b.m.AddVersionedFile(kSys + "X.DLL", 1, 0, 0, 0, "old");
  b.List({"X.DLL,$(WinSysPath)\\,,,3,99999999999.0.0.0", "Y.DLL,$(WinSysPath)\\,,,3,1.0"});
  RunComponentPass(b.run);
  // Not compared, so not replaced; step 9 still notices the missing copy,
  // and the next line is processed.
  EXPECT_EQ(b.m.Content(kSys + "X.DLL"), "old");
  EXPECT_EQ(b.Log(), (Ansi({"! FÁJL HIÁNYZIK:X.DLL", "! Nincs ilyen fájl (Y.DLL). Nem ellenőrizhető."})));
}

// Installed and stored versions are equal, so only the full check's bytes decide. Both
// equal-length cases reach the check list, whether their bytes then match or not.
TEST(ComponentPass, FullCheckReplacesAFileWhoseBytesDiffer) {
  struct Case {
    const char* name;
    std::string installed;
    bool replaced;
  } cases[] = {
      {"same bytes", "0123456789", false},
      {"bytes differ", "0123456780", true},
      {"length differs", "01234", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PassBench b;
    b.run.state.Verbose = true;
    b.run.Prepare([&](RunSetup& s) { s.FullCheck = true; });
    b.m.AddVersionedFile(kSys + "X.DLL", 2, 0, 0, 0, c.installed);
    b.m.AddVersionedFile(kInst + "X.DLL", 2, 0, 0, 0, "0123456789");
    b.List({"X.DLL,$(WinSysPath)\\,,,10,2.0.0.0"});
    RunComponentPass(b.run);
    EXPECT_EQ(b.m.Content(kSys + "X.DLL"), "0123456789");
    EXPECT_EQ(b.run.tally.ExitCode(), c.replaced ? 1 : 0);
    // Only the byte comparison writes into the check list of a full check.
    EXPECT_EQ(b.Items(Control::CheckList), c.installed.size() == 10 ? Lines{" X.DLL"} : Lines{});
  }
}

// With no installed file there is nothing to compare: it is copied and no check-list entry
// appears.
TEST(ComponentPass, FullCheckSkipsTheComparisonForAMissingFile) {
  PassBench b;
  b.run.state.Verbose = true;
  b.run.Prepare([&](RunSetup& s) { s.FullCheck = true; });
  b.m.AddFile(kInst + "X.DLL", "0123456789");
  b.List({"X.DLL,$(WinSysPath)\\,,,10,2.0.0.0"});
  RunComponentPass(b.run);
  EXPECT_TRUE(b.Items(Control::CheckList).empty());
  EXPECT_EQ(b.m.Content(kSys + "X.DLL"), "0123456789");
}

// FlakyFiles stands in the file slot of the Platform, so only file calls go through it. Reading
// INSTALL.LST fails after its first line, which ends the pass: A.DLL is copied, and B.DLL is never
// read.
TEST(ComponentPass, ListThatFailsToReadPartWayEndsThePass) {
  sim::FakeMachine m;
  test::FlakyFiles files(m);
  Platform pf{m, m, m, m, files, m, m, m, m, m, m, m};
  ordovan::Session run(pf);
  run.Prepare([&](RunSetup& s) {
    s.Os = OsCode::WinXP;
    s.SystemFolder = kSys;
  });
  run.state.Verbose = true;
  m.AddFile(kInst + "A.DLL", "a");
  m.AddFile(kInst + "B.DLL", "b");
  m.AddFile(kInst + "INSTALL.LST",
            "A.DLL,$(WinSysPath)\\,,,1,1.0\r\nB.DLL,$(WinSysPath)\\,,,1,1.0\r\n");
  files.failingReadPath = kInst + "INSTALL.LST";
  files.linesBeforeFailure = 1;
  RunComponentPass(run);
  EXPECT_TRUE(m.HasFile(kSys + "A.DLL"));
  EXPECT_FALSE(m.HasFile(kSys + "B.DLL"));
}

// Each line's outcome says what was found, what was done and with what
// result; the counters and the exit code are what the outcomes add up to.
TEST(ComponentPassOutcome, EachLineSaysWhatWasFoundAndDone) {
  // Each case lays its files, runs one list line and names the expected found state, action,
  // copy-error flag and error code.
  struct Case {
    const char* name;
    std::string line;
    std::function<void(PassBench&)> lay;
    LineState state;
    LineAction action;
    bool copyError;
    uint32_t error;
  };
  // The layers build on one another: stored adds the 2.0 copy, older adds an installed 1.0, and
  // inUse also marks that file in use.
  const auto stored = [](PassBench& b) { b.m.AddVersionedFile(kInst + "X.DLL", 2, 0, 0, 0, "new"); };
  const auto older = [stored](PassBench& b) {
    stored(b);
    b.m.AddVersionedFile(kSys + "X.DLL", 1, 0, 0, 0, "old");
  };
  const auto inUse = [older](PassBench& b) {
    older(b);
    b.m.File(kSys + "X.DLL")->InUse = true;
  };
  // With no eighth field, the stored copy is X.DLL in the install folder.
  const std::string x = "X.DLL,$(WinSysPath)\\,,,3,2.0.0.0";
  const Case cases[] = {
      {"missing", x, stored, LineState::Missing, LineAction::Copied, false, 0},
      {"older", x, older, LineState::Outdated, LineAction::Copied, false, 0},
      {"same version", x,
       [stored](PassBench& b) {
         stored(b);
         b.m.AddVersionedFile(kSys + "X.DLL", 2, 0, 0, 0, "same");
       },
       LineState::UpToDate, LineAction::None, false, 0},
      {"in use", x, inUse, LineState::Outdated, LineAction::StagedForRestart, false, 0},
      {"in use after the restart", x,
       [inUse](PassBench& b) {
         inUse(b);
         // Once the tally knows a restart was already made, an in-use file is not staged again. It
         // stays old and counts as a copy error.
         b.run.tally.RestartAlreadyMade();
       },
       LineState::Outdated, LineAction::StaysOld, true, 0},
      {"no stored copy", x, [](PassBench&) {}, LineState::Missing, LineAction::NotReplaced, true, 0},
      {"copy refused", x,
       [older](PassBench& b) {
         older(b);
         // The hook refuses only copies into system32, and its code comes back as the line's
         // error; returning 0 lets any other copy through.
         b.m.refuse = [](const std::string&, const std::string& target) {
           return target.find("system32") != std::string::npos ? kErrorDiskFull : 0u;
         };
       },
       LineState::Outdated, LineAction::NotReplaced, true, kErrorDiskFull},
      {"unknown macro", "X.DLL,$(Nowhere)\\,,,3,2.0.0.0", stored, LineState::UnknownMacro,
       LineAction::None, false, 0},
      {"bitmap in a quick run", "X.BMP,$(WinSysPath)\\,,,3,2.0.0.0", [](PassBench&) {},
       LineState::Missing, LineAction::SkippedBitmap, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PassBench b;
    // Only the bitmap case runs quietly, since a verbose run would copy it instead of skipping it.
    b.run.state.Verbose = std::string(c.name) != "bitmap in a quick run";
    c.lay(b);
    b.List({c.line});
    const PassResult pass = RunComponentPass(b.run);
    ASSERT_EQ(pass.lines.size(), 1u);
    const LineOutcome& out = pass.lines[0];
    EXPECT_EQ(out.state, c.state);
    EXPECT_EQ(out.action, c.action);
    EXPECT_EQ(out.copyError, c.copyError);
    EXPECT_EQ(out.error, c.error);
    EXPECT_FALSE(pass.ending);
    EXPECT_EQ(b.run.tally.CopyErrors(), c.copyError ? 1 : 0);
    // Whatever the case, the exit code is 1 exactly when the outcome needed a stored copy.
    EXPECT_EQ(b.run.tally.ExitCode(), out.NeedsStoredCopy() ? 1 : 0);
  }
}

// The copy's own registration comes first and the verification's second. Each failing call is
// recorded, but the tally counts one error per file.
TEST(ComponentPassOutcome, RegistrationFailuresCountOnceEachAsReported) {
  // Copied and verified: the DLL server is called twice, but its failure is
  // shown and counted once; the type library's once as well.
  PassBench b;
  b.run.state.Verbose = true;
  b.m.AddFile(kInst + "S.DLL", "s");
  b.m.AddFile(kInst + "T.TLB", "t");
  b.m.dllResults[kSys + "S.DLL"] = 7;
  b.m.tlbResults[kSys + "T.TLB"] = 3;
  b.List({"S.DLL,$(WinSysPath)\\,$(DLLSelfRegister),,1,1.0", "T.TLB,$(WinSysPath)\\,$(TLBRegister),,1,1.0"});
  const PassResult pass = RunComponentPass(b.run);
  ASSERT_EQ(pass.lines.size(), 2u);
  ASSERT_EQ(pass.lines[0].registrations.size(), 2u);
  EXPECT_FALSE(pass.lines[0].registrations[0].verification);
  EXPECT_TRUE(pass.lines[0].registrations[1].verification);
  EXPECT_EQ(pass.lines[0].registrations[1].result, 7);
  EXPECT_EQ(b.run.tally.DllErrors(), 1);
  EXPECT_EQ(b.run.tally.TypeLibraryErrors(), 1);
  EXPECT_EQ(b.m.dllCalls.size(), 2u);
}

// Access denied into system32 triggers the rights request. Its Ending stops the pass at once and
// comes back as pass.ending, leaving Y.DLL unread.
TEST(ComponentPassOutcome, AnAnswerFromTheElevatedRunEndsThePassAndIsPassedUp) {
  PassBench b;
  b.run.state.Verbose = true;
  b.m.AddVersionedFile(kInst + "X.DLL", 2, 0, 0, 0, "new");
  b.m.AddFile(kInst + "Y.DLL", "y");
  b.m.refuse = [](const std::string&, const std::string& target) {
    return target.find("system32") != std::string::npos ? kErrorAccessDenied : 0u;
  };
  int asked = 0;
  b.run.rightsRequest = [&asked]() -> Ending {
    ++asked;
    return RunEnd{Handover::StartMain, 1};
  };
  b.List({"X.DLL,$(WinSysPath)\\,,,3,2.0.0.0", "Y.DLL,$(WinPath)\\,,,1,1.0"});
  const PassResult pass = RunComponentPass(b.run);
  ASSERT_TRUE(pass.ending);
  EXPECT_EQ(pass.ending->finish, Handover::StartMain);
  EXPECT_EQ(pass.ending->code, 1);
  EXPECT_EQ(asked, 1);
  // The elevated run did the rest: this one reports and copies nothing more.
  ASSERT_EQ(pass.lines.size(), 1u);
  EXPECT_FALSE(b.m.HasFile("C:\\WINDOWS\\Y.DLL"));
  EXPECT_EQ(b.run.tally.CopyErrors(), 0);
  EXPECT_TRUE(b.Log().empty());
  // The pass only hands the ending up; it does not end the program itself.
  EXPECT_FALSE(b.m.endedWith);
}

// No list was laid, so the pass finds nothing to read and leaves the exit code at 0.
TEST(ComponentPass, MissingListDoesNothing) {
  PassBench b;
  RunComponentPass(b.run);
  EXPECT_TRUE(b.m.listItems.empty());
  EXPECT_EQ(b.run.tally.ExitCode(), 0);
}

}  // namespace
}  // namespace ordovan
