// A standard user on Windows 10: the run asks for administrator rights once,
// at the first failure only rights explain; the elevated instance runs on the
// same machine with the rights granted (its windows are its own), and the
// waiting instance carries out its finish.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/Texts.h"
#include "startup/Elevation.h"
#include "tests/support/Scenario.h"

namespace ordovan::test {
namespace {

constexpr const char* kSys = "C:\\WINDOWS\\system32\\";
constexpr const char* kMarker = "C:\\Program Files\\Common Files\\velkor\\TERMAPP.lst";
constexpr const char* kRestartMarker = "C:\\Program Files\\Common Files\\velkor\\restart.lst";

class Elevation : public ::testing::Test {
 protected:
  FakeMachine m;
  FakeMachine elevatedWindows;  // only its windows port is used
  Product product;
  bool grantRights = true;      // the elevated token really has the rights
  int elevatedRuns = 0;
  Outcome elevated;
  size_t startedByElevated = 0;

  void SetUp() override {
    m.AddFolder("C:\\PROD\\APP\\install");
    m.SetOs(2, 10, 0);
    m.limitedToken = true;
    // The product lies where only administrators may change it (below
    // Program Files, say): otherwise no one would be asked.
    m.adminOnlyFolders = {"C:\\WINDOWS", "C:\\Program Files", kProgram};
    m.elevatedRun = [this](const std::string& parameters) { return RunElevated(parameters); };
  }

  int32_t RunElevated(const std::string& parameters) {
    ++elevatedRuns;
    const std::string waitingLine = m.commandLine;
    const size_t startedBefore = m.started.size();
    m.limitedToken = !grantRights;
    m.commandLine = parameters;
    // The elevated process is the program file that was started.
    const std::string waitingModule = m.modulePath;
    m.modulePath = m.elevatedPrograms.back();
    Platform pf = m.platform();
    Platform own{pf.machine,  pf.clock,    pf.security,   pf.locks,
                 pf.files,    pf.registry, pf.versions,   pf.processes,
                 pf.toolkit,  pf.protection, pf.links,    elevatedWindows};
    elevated = RunOn(m, own);
    startedByElevated = m.started.size() - startedBefore;
    m.limitedToken = true;
    m.commandLine = waitingLine;
    m.modulePath = waitingModule;
    return elevated.code;
  }

  void Lay() { LayProduct(m, product); }
  void OldSystemDll(const char* name, const char* registration = "") {
    product.installList.push_back(std::string(name) + ",$(WinSysPath)," + registration +
                                  ",,3,2.0.0.0,A");
    Lay();
    m.AddVersionedFile(std::string(kProgram) + "\\INSTALL\\" + name, 2, 0, 0, 0, "new");
    m.AddVersionedFile(kSys + std::string(name), 1, 0, 0, 0, "old");
  }
  Handover Decoded(int32_t status, int32_t& code) {
    Handover what{};
    EXPECT_TRUE(DecodeHandover(status, what, code)) << status;
    return what;
  }
};

TEST_F(Elevation, RepairAfterOnePromptStartsTheMainProgramOnceAsTheUser) {
  OldSystemDll("NEW.DLL", "$(DLLSelfRegister)");
  Outcome o = RunProgram(m, "foo V");

  ASSERT_EQ(m.elevationRequests, (std::vector<std::string>{"/ORDOVAN-ELEVATED foo V"}));
  EXPECT_EQ(elevatedRuns, 1);
  EXPECT_EQ(m.instanceMarkReleases, 1);
  // the elevated instance repaired and registered, and wrote the marker list
  EXPECT_EQ(m.Content(std::string(kSys) + "NEW.DLL"), "new");
  EXPECT_EQ(m.dllCalls.back(), std::string(kSys) + "NEW.DLL");
  ASSERT_TRUE(m.HasFile(kMarker));
  EXPECT_EQ(m.File(kMarker)->LastWrite, m.File("C:\\PROD\\APP\\INSTALL\\INSTALL.LST")->LastWrite);
  EXPECT_TRUE(elevatedWindows.checkWindowShown);
  EXPECT_NE(std::find(elevated.log.begin(), elevated.log.end(), Cp1250("TERM.EXE indítása")),
            elevated.log.end());
  // it started nothing and handed "start, exit code 1" back
  EXPECT_EQ(startedByElevated, 0u);
  int32_t code = -1;
  EXPECT_EQ(Decoded(elevated.code, code), Handover::StartMain);
  EXPECT_EQ(code, 1);
  // the waiting instance started the main program exactly once, without the switch
  ASSERT_EQ(m.started.size(), 1u);
  EXPECT_EQ(m.started[0].CommandLine, "\"C:\\PROD\\APP\\TERM.EXE\" -x; foo ");
  EXPECT_EQ(m.started[0].Show, ShowState::NormalFocus);
  EXPECT_EQ(m.started[0].CurrentFolder, kProgram);
  EXPECT_TRUE(o.ended);
  EXPECT_EQ(o.code, 1);
  EXPECT_TRUE(m.messageBoxes.empty());

  // the next start is a quick check that needs nothing: no request
  m.started.clear();
  Outcome quick = RunProgram(m, "");
  EXPECT_EQ(m.elevationRequests.size(), 1u);
  EXPECT_TRUE(quick.ended);
  EXPECT_EQ(quick.code, 0);
  EXPECT_TRUE(m.splashShown);
  EXPECT_EQ(m.started.size(), 1u);
}

TEST_F(Elevation, AMarkerListWrittenBeforeTheRequestLeavesTheElevatedRunAChangedOne) {
  // The marker folder is writable (an administrator made it so): the
  // waiting instance writes the marker list, then meets access denied at
  // the system folder. The elevated run must still be a changed one.
  m.adminOnlyFolders = {"C:\\WINDOWS", kProgram};
  OldSystemDll("NEW.DLL");
  Outcome o = RunProgram(m, "V");

  ASSERT_EQ(m.elevationRequests.size(), 1u);
  EXPECT_NE(std::find(elevated.log.begin(), elevated.log.end(), Cp1250("Start menű újraépítése.")),
            elevated.log.end());
  EXPECT_EQ(m.Content(std::string(kSys) + "NEW.DLL"), "new");
  EXPECT_TRUE(m.HasFile(kMarker));
  EXPECT_TRUE(elevatedWindows.messageBoxes.empty());
  int32_t code = -1;
  EXPECT_EQ(Decoded(elevated.code, code), Handover::StartMain);
  EXPECT_EQ(m.started.size(), 1u);
  EXPECT_EQ(startedByElevated, 0u);
  EXPECT_EQ(o.code, 1);
}

TEST_F(Elevation, ADeclinedPromptPutsTheMarkerListBack) {
  m.adminOnlyFolders = {"C:\\WINDOWS", kProgram};
  m.elevationAnswer = ElevationResult::Declined;
  OldSystemDll("NEW.DLL");
  RunProgram(m, "");
  ASSERT_EQ(m.elevationRequests.size(), 1u);
  EXPECT_EQ(elevatedRuns, 0);
  ASSERT_TRUE(m.HasFile(kMarker));
  EXPECT_EQ(m.File(kMarker)->LastWrite, m.File("C:\\PROD\\APP\\INSTALL\\INSTALL.LST")->LastWrite);
}

TEST_F(Elevation, TheMarkerListAloneIsReasonToAsk) {
  // nothing to copy; only the marker list lies below Program Files
  Lay();
  RunProgram(m, "");
  EXPECT_EQ(m.elevationRequests.size(), 1u);
  EXPECT_TRUE(m.HasFile(kMarker));
  EXPECT_EQ(m.started.size(), 1u);
  EXPECT_EQ(startedByElevated, 0u);
}

TEST_F(Elevation, ALockedFileHandsTheRestartWindowToTheWaitingInstance) {
  OldSystemDll("BUSY.DLL");
  product.terminalVersion = "3.1.4";
  Lay();
  m.File(std::string(kSys) + "BUSY.DLL")->InUse = true;
  Outcome o = RunProgram(m, "");

  EXPECT_EQ(m.elevationRequests.size(), 1u);
  ASSERT_EQ(m.delayedMoves.size(), 1u);  // made by the elevated instance
  EXPECT_EQ(m.Content(kRestartMarker), "3.1.4\r\n");
  EXPECT_EQ(elevatedWindows.restartShown, 0);
  EXPECT_EQ(m.restartShown, 1);
  EXPECT_EQ(m.restartText,
            Cp1250("A program frissebb rendszerfájlokat telepít, amihez újra kell indítania a "
                   "számítógépet és rendszergazda jogokkal kell bejelentkeznie és ezt a programot "
                   "is újra kell indítania."));
  EXPECT_EQ(o.code, 100);  // the window's button, in the waiting instance
  EXPECT_TRUE(m.started.empty());
}

TEST_F(Elevation, DeclinedOrFailedPromptGoesOnAsWithoutRights) {
  for (ElevationResult answer : {ElevationResult::Declined, ElevationResult::Failed}) {
    SCOPED_TRACE(static_cast<int>(answer));
    // a copy into the system folder: the run ends as for any file it could not replace
    m.elevationRequests.clear();
    m.elevationAnswer = answer;
    product.installList.clear();
    OldSystemDll("NEW.DLL");
    m.started.clear();
    m.restartShown = 0;
    m.instanceMarkReleases = 0;
    Outcome o = RunProgram(m, "");
    EXPECT_EQ(m.elevationRequests.size(), 1u);  // the staged copy's failure asked no more
    // let go for the elevated instance, and this run's again once none answered
    EXPECT_EQ(m.instanceMarkReleases, 1);
    EXPECT_TRUE(m.instanceMarkHeld);
    EXPECT_EQ(elevatedRuns, 0);
    EXPECT_EQ(m.Content(std::string(kSys) + "NEW.DLL"), "old");
    EXPECT_FALSE(m.HasFile(kMarker));
    EXPECT_EQ(m.restartShown, 1);
    EXPECT_TRUE(m.started.empty());
    EXPECT_EQ(o.code, 100);
  }

  // a DLL registration without rights: the rights message, nothing started
  // (the DLL goes to the base folder, which the user may write, so no one
  // is asked to run it with raised rights)
  FakeMachine fm;
  fm.SetOs(2, 6, 0);
  fm.limitedToken = true;
  fm.adminOnlyFolders = {kProgram};
  fm.elevationAnswer = ElevationResult::Declined;
  fm.AddFolder("C:\\PROD\\APP\\install");
  fm.AddFolder("C:\\Program Files\\Common Files\\velkor");
  Product p;
  p.installList = {"OWN.DLL,$(AppPath),$(DLLSelfRegister),,3,2.0.0.0,A"};
  LayProduct(fm, p);
  fm.AddVersionedFile("C:\\PROD\\APP\\INSTALL\\OWN.DLL", 2, 0, 0, 0, "new");
  Outcome o = RunProgram(fm, "");
  EXPECT_TRUE(fm.elevationRequests.empty());
  EXPECT_NE(std::find(fm.debugTraces.begin(), fm.debugTraces.end(),
                      "ORDOVAN: no request for administrator rights: the user may change C:\\PROD"),
            fm.debugTraces.end());
  ASSERT_FALSE(fm.messageBoxes.empty());
  EXPECT_EQ(fm.messageBoxes.back().Caption, Cp1250("Regisztrálási hiba"));
  EXPECT_EQ(fm.messageBoxes.back().Text,
            Cp1250("Önnek nincs joga a DLL/OCX regisztrálásához!\r\n"
                   "Lépjen be rendszergazdaként és indítsa újra a programot."));
  EXPECT_TRUE(fm.started.empty());
  EXPECT_EQ(o.code, 0);
}

TEST_F(Elevation, AnElevatedInstanceThatMeetsAccessDeniedNeverAsksAgain) {
  grantRights = false;  // the elevated token still meets access denied
  OldSystemDll("NEW.DLL", "$(DLLSelfRegister)");
  m.AddFolder("C:\\PROD\\APP\\INSTALL");
  Outcome o = RunProgram(m, "");
  EXPECT_EQ(m.elevationRequests.size(), 1u);
  EXPECT_EQ(elevatedRuns, 1);
  // it went on as a run without rights: the file in use path, the restart
  // window handed over; nothing started by anyone
  EXPECT_EQ(startedByElevated, 0u);
  EXPECT_TRUE(m.started.empty());
  int32_t code = -1;
  EXPECT_EQ(Decoded(elevated.code, code), Handover::Restart);
  EXPECT_EQ(m.restartShown, 1);
  EXPECT_EQ(o.code, 100);
}

TEST_F(Elevation, OlderWindowsAndFullTokensNeverAsk) {
  struct Case {
    const char* name;
    int32_t major, minor;
    bool limited;
  };
  const Case cases[] = {{"XP", 5, 1, true}, {"2000", 5, 0, true}, {"10, admin", 10, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine fm;
    fm.SetOs(2, c.major, c.minor);
    fm.limitedToken = c.limited;
    fm.adminOnlyFolders = {"C:\\WINDOWS", "C:\\Program Files"};
    fm.AddFolder("C:\\PROD\\APP\\install");
    LayProduct(fm, product);
    RunProgram(fm, "");
    EXPECT_TRUE(fm.elevationRequests.empty());
    EXPECT_EQ(fm.instanceMarkReleases, 0);
    EXPECT_EQ(fm.started.size(), 1u);
  }
}

TEST_F(Elevation, TheInternalSwitchOnlyForbidsAskingAndStarting) {
  // typed by a user: no prompt, no main program, and the switch reaches nobody
  OldSystemDll("NEW.DLL");
  Outcome o = RunProgram(m, "/ordovan-elevated x");
  EXPECT_TRUE(m.elevationRequests.empty());
  EXPECT_TRUE(m.started.empty());
  int32_t code = -1;
  EXPECT_EQ(Decoded(o.code, code), Handover::Restart);
  EXPECT_EQ(m.Content(std::string(kSys) + "NEW.DLL"), "old");  // no rights were gained

  struct Case {
    const char* line;
    bool taken;
    const char* rest;
  };
  const Case cases[] = {{"/ORDOVAN-ELEVATED V x", true, "V x"},
                        {"/ORDOVAN-ELEVATED", true, ""},
                        {"  /ordovan-elevated  R", true, "   R"},
                        {"x /ORDOVAN-ELEVATED", false, "x /ORDOVAN-ELEVATED"},
                        {"/ORDOVAN-ELEVATEDX", false, "/ORDOVAN-ELEVATEDX"}};
  for (const Case& c : cases) {
    std::string line = c.line;
    EXPECT_EQ(TakeElevatedSwitch(line), c.taken) << c.line;
    EXPECT_EQ(line, c.rest) << c.line;
  }
}

TEST(Handover, CodesRoundTripAndOtherStatusesAreNoAnswer) {
  for (Handover what : {Handover::End, Handover::StartMain, Handover::Restart})
    for (int32_t code : {0, 1, 100, 200, 201, 202}) {
      Handover w{};
      int32_t c = -1;
      ASSERT_TRUE(DecodeHandover(EncodeHandover(what, code), w, c));
      EXPECT_EQ(w, what);
      EXPECT_EQ(c, code);
    }
  Handover w{};
  int32_t c = 0;
  for (int32_t status : {0, 1, 100, 259, static_cast<int32_t>(0xC0000005u), 0x4F520000})
    EXPECT_FALSE(DecodeHandover(status, w, c)) << status;
}

}  // namespace
}  // namespace ordovan::test
