// The report of one component line: what its outcome yields in the log,
// the check window's lists and the message boxes, phase by phase.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "components/LineReport.h"
#include "tests/scenario/test_pass_fixture.h"

namespace ordovan {
namespace {

using test::Ansi;
using test::PassBench;

// Tests what the report functions write for one component line, depending on what its outcome
// holds: log lines, message box texts, and items in the check window's operations and errors
// lists. Each case fills a fresh outcome through a fill function, then calls one phase's report
// the way the pass calls it. It compares all four outputs, so a case expecting nothing proves that
// the phase stays silent. A separate test checks that a failed quiet overwrite is logged only in
// unattended runs and is always counted.
PassLine Line() {
  PassLine l;
  l.fields.FileName = "X.DLL";
  l.fields.SourceName = "X.DL_";
  l.fields.Register = "$(TLBRegister)";
  l.targetPath = "C:\\WINDOWS\\system32\\X.DLL";
  l.versionText = "1.0.0.0 - 2.0.0.0";
  l.outcome.installedSize = 100;
  l.outcome.requiredSize = 200;
  return l;
}

// The flag sets both scheduled and delayedMove. With true, the restart report adds the MOVEFILEEX
// line after the staging lines; with false, only the staging lines remain.
RestartSchedule NtSchedule(bool delayedMove) {
  RestartSchedule s;
  s.scheduled = delayedMove;
  s.source = "C:\\PROD\\APP\\INSTALL\\X.DL_";
  s.destination = "C:\\WINDOWS\\system32\\X.DLL";
  s.stagedAs = "C:\\WINDOWS\\system32\\xx0.bak";
  s.delayedMove = delayedMove;
  return s;
}

// The phases' reports, each called as the pass calls it.
using Report = std::function<void(Run&, const PassLine&)>;
// The quiet second look reports nothing for a missing stored copy, as its case shows.
const Report look = [](Run& r, const PassLine& l) { ReportLook(r, l, false); };
const Report quietLook = [](Run& r, const PassLine& l) { ReportLook(r, l, true); };
// The copy and restart reports take the run and the line directly, with no phase flag.
const Report copy = ReportCopy;
const Report restart = ReportRestart;
// false and true choose which registration entries are reported: registration entries or
// verification entries.
const Report registration = [](Run& r, const PassLine& l) { ReportRegistrations(r, l, false); };
const Report verification = [](Run& r, const PassLine& l) { ReportRegistrations(r, l, true); };

TEST(LineReport, EachPhaseWritesWhatItsOutcomeHolds) {
  // A file in use on NT: the restart's lines, then the staging's.
  const std::vector<std::string> staging =
      Ansi({"  Újraindítás kell. File:X.DLL", "X.DLL VER: ( 1.0.0.0 - 2.0.0.0) SIZE: ( 100 - 200)",
            "BOOTSTRAP SZÜKSÉGES (C:\\PROD\\APP\\INSTALL\\X.DL_,C:\\WINDOWS\\system32\\X.DLL)",
            "BOOTSTRAP NT MÁSOLÁS FORRAS = C:\\PROD\\APP\\INSTALL\\X.DL_",
            "BOOTSTRAP NT MÁSOLÁS CEL    = C:\\WINDOWS\\system32\\xx0.bak"});
  // The delayed-move case expects exactly the staging lines followed by the one move line.
  std::vector<std::string> withMove = staging;
  withMove.push_back("NT MOVEFILEEX(C:\\WINDOWS\\system32\\xx0.bak,C:\\WINDOWS\\system32\\X.DLL");
  // fill sets outcome fields on a line that is otherwise the same for every case. log, boxes,
  // operations and errors hold the expected output of each channel, in order.
  struct Case {
    const char* name;
    Report report;
    std::function<void(LineOutcome&)> fill;
    std::vector<std::string> log, boxes, operations, errors;
  } cases[] = {
      {"missing stored copy", look, [](LineOutcome& o) { o.storedCopyMissing = true; },
       Ansi({"! FÁJL HIÁNYZIK:X.DL_"}), {}, {}, Ansi({" X.DL_  \tNem található!"})},
      {"missing stored copy, quiet second look", quietLook,
       [](LineOutcome& o) { o.storedCopyMissing = true; }, {}, {}, {}, {}},
      {"no folder and no stored copy: two boxes, in this order", copy,
       [](LineOutcome& o) {
         // Both problems together give two log lines and two boxes, with the folder message first.
         o.noFolder = true;
         o.copyProblem = CopyProblem::NoStoredCopy;
       },
       Ansi({"! Nincs ilyen könyvtár (C:\\WINDOWS\\system32\\X.DLL). Nem frissíthető.",
             "! Nincs ilyen fájl (X.DLL). Nem ellenőrizhető."}),
       Ansi({"Nincs ilyen könyvtár (C:\\WINDOWS\\system32\\X.DLL). Nem frissíthető.",
             "Nincs ilyen fájl (X.DLL). Nem ellenőrizhető."}),
       {}, {}},
      {"the copy failed", copy, [](LineOutcome& o) { o.copyProblem = CopyProblem::CopyFailed; },
       Ansi({"! Sikertelen másolás (C:\\WINDOWS\\system32\\X.DLL). Nem frissíthető."}),
       Ansi({"Sikertelen másolás (C:\\WINDOWS\\system32\\X.DLL). Nem frissíthető."}), {}, {}},
      {"copied", copy, [](LineOutcome& o) { o.action = LineAction::Copied; }, {}, {}, {}, {}},
      {"in use after a restart: stays old, nothing scheduled", restart,
       [](LineOutcome& o) { o.action = LineAction::StaysOld; },
       Ansi({"Már volt újraindítás: X.DLL", "X.DLL VER: ( 1.0.0.0 - 2.0.0.0) SIZE: ( 100 - 200)"}),
       {}, {}, {}},
      {"in use on NT: staged and the delayed move asked for", restart,
       [](LineOutcome& o) {
         o.action = LineAction::StagedForRestart;
         o.schedule = NtSchedule(true);
       },
       withMove,
       {}, {}, {}},
      {"in use on NT: the staging failed", restart,
       [](LineOutcome& o) {
         o.action = LineAction::NotReplaced;
         o.schedule = NtSchedule(false);
       },
       staging,
       {}, {}, {}},
      {"not replaced, no restart tried", restart, [](LineOutcome& o) { o.action = LineAction::NotReplaced; },
       {}, {}, {}, {}},
      // Each phase reports its own calls only, and only those marked.
      {"verification after a registration", verification,
       [](LineOutcome& o) {
         // Each entry is kind, verification flag, result and mark. The verification report takes
         // only the second entry, whose result 3 gives the error line and an item in both lists.
         o.registrations = {{RegistrationKind::TypeLibrary, false, 0, true},
                            {RegistrationKind::TypeLibrary, true, 3, true}};
       },
       {"! 'V' TLBRegister - NEM OK :X.DLL"}, {}, {" X.DLL\tTLB Self Hiba"}, {" X.DLL\tTLB Self Hiba"}},
      {"registration phase skips the verification and unmarked calls", registration,
       [](LineOutcome& o) {
         // Nothing is reported here: the first entry belongs to verification and the second is
         // unmarked.
         o.registrations = {{RegistrationKind::TypeLibrary, true, 0, true},
                            {RegistrationKind::TypeLibrary, false, 0, false}};
       },
       {}, {}, {}, {}},
      {"refused for want of rights", registration,
       [](LineOutcome& o) {
         // The unmarked call plus refusedForRights yields only the rights message box, with no log
         // line even though the run is verbose.
         o.registrations = {{RegistrationKind::ComServer, false, 5, false}};
         o.refusedForRights = true;
       },
       {},
       Ansi({"Önnek nincs joga a DLL/OCX regisztrálásához!\r\n"
             "Lépjen be rendszergazdaként és indítsa újra a programot."}),
       {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PassBench b;
    b.run.state.Verbose = true;
    PassLine line = Line();
    c.fill(line.outcome);
    c.report(b.run, line);
    EXPECT_EQ(b.Log(), c.log);
    std::vector<std::string> boxes;
    // Only the box texts are compared; captions and flags are checked in the registration tests.
    for (const auto& box : b.m.messageBoxes) boxes.push_back(box.Text);
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(b.Items(Control::OperationsList), c.operations);
    EXPECT_EQ(b.Items(Control::ErrorsList), c.errors);
  }
}

// A quiet overwrite that did not happen shows only in an unattended run's
// log, with its reason, and counts against the exit status.
TEST(LineReport, FailedQuietOverwriteInTheUnattendedLog) {
  for (const bool unattended : {false, true}) {
    SCOPED_TRACE(unattended ? "unattended" : "verbose");
    PassBench b;
    b.run.state.Verbose = true;
    // Prepare switches the run to unattended mode while the run also stays verbose.
    b.run.Prepare([&](RunSetup& s) { s.Unattended = unattended; });
    PassLine line = Line();
    line.outcome.quietOverwriteFailed = true;
    // The expected log text shows this error as code 32 together with its explanation.
    line.outcome.quietOverwriteError = kErrorSharingViolation;
    ReportLook(b.run, line, true);
    const std::vector<std::string> logged =
        Ansi({"! Sikertelen írás: C:\\WINDOWS\\system32\\X.DLL (hibakód: 32, a fájl használatban van)"});
    // In a verbose but attended run, the failed overwrite leaves no log line.
    EXPECT_EQ(b.Log(), unattended ? logged : std::vector<std::string>{});
    EXPECT_TRUE(b.Items(Control::ErrorsList).empty());
    // The failed write counts once in both modes and never adds an item to the errors list.
    EXPECT_EQ(b.run.tally.FailedWrites(), 1);
  }
}

}  // namespace
}  // namespace ordovan
