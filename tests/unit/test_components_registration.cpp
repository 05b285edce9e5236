// Registration after a copy, its verification, and the file protection query.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/FileProtection.h"
#include "components/ComponentPass.h"
#include "components/LineReport.h"
#include "components/Registration.h"
#include "tests/scenario/test_pass_fixture.h"

namespace ordovan {
namespace {

using test::Ansi;
using sim::Cp1250;
using test::PassBench;

// Tests the registration step that follows a copy, the verification step that repeats it, and the
// file protection query. Each test builds a fresh PassBench and sets the fake machine's answers
// per target path. It then runs Register or Verify, which is a step followed by its report in the
// order the pass uses. Where counts matter, CountOutcome folds the line's outcome into the tally.
// Check then compares the log, both list controls, the error counters and the line's reported flag
// with one Expect.
const char* const kTarget = "C:\\WINDOWS\\system32\\X.DLL";

// Builds a line of the given Register kind aimed at kTarget. In the expected texts, versionText
// appears only in the DLL log lines. reported stands for a report written earlier, and the
// verification step skips such lines.
PassLine Line(const std::string& kind, bool reported = false) {
  PassLine l;
  l.fields.FileName = "X.DLL";
  l.fields.Register = kind;
  l.targetPath = kTarget;
  l.versionText = "1.0.0.0 - 2.0.0.0";
  l.reported = reported;
  return l;
}

// The registration and its report, as the pass runs them.
Ending Register(Run& run, PassLine& line) {
  // The report reads the outcome that the step just filled, so it must come second. Passing false
  // picks the registration phase's entries; Verify passes true to pick the verification entries.
  const Ending ending = RegisterComponent(run, line);
  ReportRegistrations(run, line, false);
  return ending;
}

Ending Verify(Run& run, PassLine& line) {
  const Ending ending = VerifyRegistration(run, line);
  ReportRegistrations(run, line, true);
  return ending;
}

// The expected results of one line: log lines, operations list items, errors list items, the two
// per-kind error counts, and whether the line ends up marked as reported.
struct Expect {
  std::vector<std::string> log;
  std::vector<std::string> muveletek;
  std::vector<std::string> hibak;
  int32_t tlbErrors = 0, dllErrors = 0;
  bool reported = false;
};

// Compares every visible effect at once, so a case that expects nothing also proves that nothing
// extra was written.
void Check(PassBench& b, const PassLine& line, const Expect& e) {
  EXPECT_EQ(b.Log(), e.log);
  EXPECT_EQ(b.Items(Control::OperationsList), e.muveletek);
  EXPECT_EQ(b.Items(Control::ErrorsList), e.hibak);
  EXPECT_EQ(b.run.tally.TypeLibraryErrors(), e.tlbErrors);
  EXPECT_EQ(b.run.tally.DllErrors(), e.dllErrors);
  EXPECT_EQ(line.reported, e.reported);
  // The tally's error flag must agree with the errors list. In the cases here, an error item
  // appears only when a call fails, for example a type library result of 1.
  EXPECT_EQ(b.run.tally.ErrorReported(), !e.hibak.empty());
}

TEST(RegisterComponent, ReportsByKind) {
  struct Case {
    const char* kind;
    int16_t result;
    Expect expect;
  } cases[] = {
      {"", 0, {Ansi({"  SIKERES MASOLAS:X.DLL"}), Ansi({" X.DLL\tMásolás rendben"}), {}, 0, 0, true}},
      {"$(ExeSelfRegister)", 0,
       {{"  SIKERES    $(ExeSelfRegister):X.DLL"}, {" X.DLL\tEXE SelfReg rendben"}, {}, 0, 0, true}},
      {"$(TLBRegister)", 0, {{"  SIKERES    $(TLBRegister):X.DLL"}, {" X.DLL\tTLB Self"}, {}, 0, 0, true}},
      {"$(TLBRegister)", 1,
       {{"! SIKERTELEN $(TLBRegister):X.DLL"}, {" X.DLL\tTLB Self Hiba"}, {" X.DLL\tTLB Self Hiba"}, 1, 0, true}},
      {"$(DLLSelfRegister)", 0,
       {{"  SIKERES    $(DllSelfRegister):X.DLL(1.0.0.0 - 2.0.0.0)"}, {" X.DLL\tDLL Self OK"}, {}, 0, 0, true}},
      {"$(DLLSelfRegister)", -1,
       {{"! SIKERTELEN $(DllSelfRegister):X.DLL(1.0.0.0 - 2.0.0.0)"},
        {" X.DLL\tDLL Self Hiba"}, {" X.DLL\tDLL Self Hiba"}, 0, 1, true}},
      // the list field is case-sensitive: this is "copy only"
      {"$(DllSelfRegister)", 0, {{}, {}, {}, 0, 0, false}},
      {"whatever", 0, {{}, {}, {}, 0, 0, false}},
  };
  // A fresh bench per case keeps calls, log and tally from one case out of the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " -> " + std::to_string(c.result));
    PassBench b;
    b.run.state.Verbose = true;
    // Both result maps get the same value, so whichever call the kind selects sees it. For
    // example, 1 under $(TLBRegister) gives one type library error, and -1 under
    // $(DLLSelfRegister) gives one DLL error.
    b.m.dllResults[kTarget] = c.result;
    b.m.tlbResults[kTarget] = c.result;
    PassLine line = Line(c.kind);
    EXPECT_FALSE(Register(b.run, line));
    // Error counts come from the outcome only after CountOutcome, so Check sees the tally as the
    // pass would leave it.
    CountOutcome(b.run.tally, line.outcome);
    Check(b, line, c.expect);
    // The outcome holds the call with the toolkit's answer.
    const bool calls = std::string(c.kind) != "" && c.expect.reported;
    // Only a non-empty kind that got reported holds a call. The empty kind reports a plain copy
    // without calling anything, and unrecognised spellings, including the lower-case "Dll" form,
    // neither call nor report.
    ASSERT_EQ(line.outcome.registrations.size(), calls ? 1u : 0u);
    if (calls) {
      // false marks the entry as made by the registration step, not by a later verification.
      EXPECT_FALSE(line.outcome.registrations[0].verification);
      EXPECT_EQ(line.outcome.registrations[0].result, c.result);
    }
  }
}

// Runs one line of each kind on one bench and checks which fake call each line reached and which
// RegistrationKind it recorded.
TEST(RegisterComponent, CallsTheRightRegistration) {
  PassBench b;
  PassLine exe = Line("$(ExeSelfRegister)");
  // Below a folder with a blank: unquoted, Windows would start C:\Program.exe.
  exe.targetPath = "C:\\Program Files\\Prod\\SRV\\SERVER.EXE";
  EXPECT_FALSE(Register(b.run, exe));
  ASSERT_EQ(b.m.started.size(), 1u);
  // The path is quoted before /REGSERVER is appended, and the server is started hidden.
  EXPECT_EQ(b.m.started[0].CommandLine, "\"C:\\Program Files\\Prod\\SRV\\SERVER.EXE\" /REGSERVER");
  EXPECT_EQ(b.m.started[0].Show, ShowState::Hidden);

  PassLine tlb = Line("$(TLBRegister)");
  EXPECT_FALSE(Register(b.run, tlb));
  PassLine dll = Line("$(DLLSelfRegister)");
  EXPECT_FALSE(Register(b.run, dll));
  PassLine plain = Line("");
  EXPECT_FALSE(Register(b.run, plain));
  ASSERT_EQ(exe.outcome.registrations.size(), 1u);
  EXPECT_EQ(exe.outcome.registrations[0].kind, RegistrationKind::ExeServer);
  ASSERT_EQ(tlb.outcome.registrations.size(), 1u);
  EXPECT_EQ(tlb.outcome.registrations[0].kind, RegistrationKind::TypeLibrary);
  ASSERT_EQ(dll.outcome.registrations.size(), 1u);
  EXPECT_EQ(dll.outcome.registrations[0].kind, RegistrationKind::ComServer);
  EXPECT_EQ(b.m.tlbCalls, std::vector<std::string>{kTarget});
  EXPECT_EQ(b.m.dllCalls, std::vector<std::string>{kTarget});
  // Still one start after all four lines: only the EXE kind starts a process, and the type library
  // and DLL lines each make exactly one call of their own.
  EXPECT_EQ(b.m.started.size(), 1u);
  // A quiet run writes no log, but the lists are filled all the same.
  EXPECT_TRUE(b.Log().empty());
  // Four items, one per line, including the plain copy line.
  EXPECT_EQ(b.Items(Control::OperationsList).size(), 4u);
}

TEST(RegisterComponent, ExeServerThatCannotStartStillCountsAsStarted) {
  PassBench b;
  // Arms the fake so that the very next failable call, which is the server start, fails.
  b.m.failAt = b.m.calls + 1;  // the next failable call (the start) fails
  PassLine exe = Line("$(ExeSelfRegister)");
  EXPECT_FALSE(Register(b.run, exe));
  EXPECT_TRUE(b.m.started.empty());
  ASSERT_EQ(exe.outcome.registrations.size(), 1u);
  EXPECT_NE(exe.outcome.registrations[0].result, 0);
  // A start that fails still yields the success item in the operations list and no error item,
  // even though the recorded result is non-zero.
  EXPECT_EQ(b.Items(Control::OperationsList),
            std::vector<std::string>{" X.DLL\tEXE SelfReg rendben"});
}

TEST(RegisterComponent, NoRightsEndsTheProgramAfterTheMessage) {
  PassBench b;
  b.run.state.Verbose = true;
  // A DLL registration result of 5 is what the step treats as missing rights.
  b.m.dllResults[kTarget] = 5;
  PassLine line = Line("$(DLLSelfRegister)");
  // The run ends with code 0; the start-up ends the process.
  const Ending ending = Register(b.run, line);
  ASSERT_TRUE(ending);
  EXPECT_EQ(ending->finish, Handover::End);
  EXPECT_EQ(ending->code, 0);
  // The step itself does not end the fake process; it hands the Ending back so the caller can
  // finish with code 0 after the message.
  EXPECT_FALSE(b.m.endedWith);
  ASSERT_EQ(b.m.messageBoxes.size(), 1u);
  EXPECT_EQ(b.m.messageBoxes[0].Caption, Cp1250("Regisztrálási hiba"));
  EXPECT_EQ(b.m.messageBoxes[0].Text,
            Cp1250("Önnek nincs joga a DLL/OCX regisztrálásához!\r\n"
                   "Lépjen be rendszergazdaként és indítsa újra a programot."));
  // Masking with 0xF0 keeps only the icon bits of the message box flags, so other style bits do
  // not affect the check.
  EXPECT_EQ(b.m.messageBoxes[0].Flags & 0xF0, kMbIconError);
  EXPECT_TRUE(b.Log().empty());
  // The refusal writes neither a log line nor a list item, only the message box.
  EXPECT_TRUE(b.Items(Control::OperationsList).empty());
}

TEST(VerifyRegistration, ReportsOnlyLinesWithoutAReport) {
  struct Case {
    const char* kind;
    int16_t result;
    bool reported;
    Expect expect;
  } cases[] = {
      {"$(TLBRegister)", 0, false,
       {{"  'V' TLBRegister - OK     :X.DLL"}, {" X.DLL\tTLB Self"}, {}, 0, 0, false}},
      {"$(TLBRegister)", 3, false,
       {{"! 'V' TLBRegister - NEM OK :X.DLL"}, {" X.DLL\tTLB Self Hiba"}, {" X.DLL\tTLB Self Hiba"}, 1, 0, false}},
      {"$(TLBRegister)", 3, true, {{}, {}, {}, 0, 0, true}},
      {"$(DLLSelfRegister)", 0, false,
       {{"  'V' DLLRegister - OK         :X.DLL(1.0.0.0 - 2.0.0.0)"}, {" X.DLL\tDLL Self OK"}, {}, 0, 0, false}},
      {"$(DLLSelfRegister)", 7, false,
       {{"! 'V' DLLRegister - HIBAS      :X.DLL(1.0.0.0 - 2.0.0.0)"},
        {" X.DLL\tDLL Self Hiba"}, {" X.DLL\tDLL Self Hiba"}, 0, 1, false}},
      {"$(DLLSelfRegister)", 7, true, {{}, {}, {}, 0, 0, true}},
      // no rights, but the line already has its report: ignored
      {"$(DLLSelfRegister)", 5, true, {{}, {}, {}, 0, 0, true}},
      {"", 0, false, {{}, {}, {}, 0, 0, false}},
      {"$(ExeSelfRegister)", 0, false, {{}, {}, {}, 0, 0, false}},
  };
  // Each case covers one kind, result and prior report. A line already reported gets no new output
  // and keeps its reported flag.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " -> " + std::to_string(c.result) +
                 (c.reported ? " reported" : ""));
    PassBench b;
    b.run.state.Verbose = true;
    b.m.dllResults[kTarget] = c.result;
    b.m.tlbResults[kTarget] = c.result;
    PassLine line = Line(c.kind, c.reported);
    // Verification ends nothing here, not even for result 5 on an already reported line.
    EXPECT_FALSE(Verify(b.run, line));
    CountOutcome(b.run.tally, line.outcome);
    Check(b, line, c.expect);
    // Only the type library and DLL kinds are called again, even on reported lines, where the
    // output is suppressed. An EXE server is never restarted by verification.
    const bool registers = std::string(c.kind) == "$(TLBRegister)" ||
                           std::string(c.kind) == "$(DLLSelfRegister)";
    EXPECT_EQ(b.m.tlbCalls.size() + b.m.dllCalls.size(), registers ? 1u : 0u);
    EXPECT_TRUE(b.m.started.empty());
  }
}

// Without an earlier report, missing rights during verification end the run just as during
// registration, with code 0 and one message box.
TEST(VerifyRegistration, NoRightsOnAnUnreportedLineEndsTheProgram) {
  PassBench b;
  b.run.state.Verbose = true;
  b.m.dllResults[kTarget] = 5;
  PassLine line = Line("$(DLLSelfRegister)");
  const Ending ending = Verify(b.run, line);
  ASSERT_TRUE(ending);
  EXPECT_EQ(ending->code, 0);
  EXPECT_EQ(b.m.messageBoxes.size(), 1u);
}

TEST(AskFileProtection, AnswersOrReportsTheError) {
  sim::FakeMachine m;
  // The protected set holds an upper-case path, while the query below uses lower case. A Protected
  // answer therefore shows that the lookup ignores case.
  m.protectedFiles.insert("C:\\WINDOWS\\SYSTEM32\\COMCTL32.DLL");
  EXPECT_EQ(AskFileProtection(m, "C:\\WINDOWS\\system32\\comctl32.dll").kind,
            ProtectionAnswer::Protected);
  EXPECT_EQ(AskFileProtection(m, "C:\\PROD\\X.DLL").kind, ProtectionAnswer::NotProtected);

  // Setting an error code makes the next query fail; the answer keeps the code, and
  // DescribeFailure names the call and that code.
  m.sfcLastError = 87;
  const ProtectionAnswer failed = AskFileProtection(m, "C:\\PROD\\X.DLL");
  EXPECT_EQ(failed.kind, ProtectionAnswer::QueryFailed);
  EXPECT_EQ(failed.error, 87u);
  EXPECT_EQ(DescribeFailure(failed), "SfcIsFileProtected returned Win32 error code 87");
}

}  // namespace
}  // namespace ordovan
