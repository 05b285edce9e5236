// Unattended runs for deployment tools: nothing shown, every message box
// answered and logged, and an exit status that those tools read.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/Texts.h"
#include "startup/Unattended.h"
#include "tests/support/Scenario.h"

namespace ordovan::test {
namespace {

const std::string kSys = "C:\\WINDOWS\\system32\\";
const std::string kInst = "C:\\PROD\\APP\\INSTALL\\";

bool Logged(const Outcome& o, const std::string& line) {
  return std::find(o.log.begin(), o.log.end(), line) != o.log.end();
}

void ExpectNothingShown(const FakeMachine& m) {
  EXPECT_TRUE(m.messageBoxes.empty());
  EXPECT_FALSE(m.checkWindowShown);
  EXPECT_FALSE(m.splashShown);
  EXPECT_EQ(m.restartShown, 0);
  EXPECT_FALSE(m.messageLoopEntered);
  EXPECT_TRUE(m.elevationRequests.empty());
}

struct Case {
  const char* name;
  std::function<void(FakeMachine&, Product&)> arrange;
  const char* commandLine;
  int32_t status;
  const char* loggedLine;  // a line the run must have logged, UTF-8
};

TEST(Unattended, ExitStatusForEveryOutcomeWithNothingShown) {
  const Case cases[] = {
      {"clean repair", [](FakeMachine& m, Product& p) {
         p.installList = {"NEW.DLL,$(WinSysPath),,,3,2.0.0.0,A"};
         m.AddVersionedFile(kInst + "NEW.DLL", 2, 0, 0, 0, "new");
         m.AddVersionedFile(kSys + "NEW.DLL", 1, 0, 0, 0, "old");
       }, "/ORDOVAN-UNATTENDED R", 0, "  SIKERES MASOLAS:NEW.DLL"},
      {"file in use", [](FakeMachine& m, Product& p) {
         p.installList = {"BUSY.DLL,$(WinSysPath),,,3,2.0.0.0,A"};
         m.AddVersionedFile(kInst + "BUSY.DLL", 2, 0, 0, 0, "new");
         m.AddVersionedFile(kSys + "BUSY.DLL", 1, 0, 0, 0, "old");
         m.File(kSys + "BUSY.DLL")->InUse = true;
       }, "/ORDOVAN-UNATTENDED R", 3010, "Kilépés Win NT - újraindítás"},
      {"missing stored copy", [](FakeMachine& m, Product& p) {
         p.installList = {"GONE.DLL,$(WinSysPath),,,3,1.0.0.0,A"};
         m.AddVersionedFile(kSys + "GONE.DLL", 1, 0, 0, 0, "old");
       }, "/ORDOVAN-UNATTENDED R", 1603, "! FÁJL HIÁNYZIK:GONE.DLL"},
      {"damaged KOZPONT.DEF", [](FakeMachine&, Product& p) { p.fields.erase(21); },
       "/ordovan-unattended", 1603, "! Sérült a KOZPONT.DEF állomány!"},
      {"unknown macro", [](FakeMachine&, Product& p) {
         p.installList = {"X.DLL,$(Nowhere)\\,,,3,1.0.0.0,A"};
       }, "/ORDOVAN-UNATTENDED R", 1603, "! Nem értelmezhető a >$(Nowhere)\\<. Nincs ellenőrzés!"},
      {"another instance", [](FakeMachine& m, Product&) { m.otherInstance = true; },
       "/ORDOVAN-UNATTENDED R", 1618, nullptr},
      {"another repair past the wait", [](FakeMachine& m, Product& p) {
         p.installList = {"NEW.DLL,$(WinSysPath),,,3,2.0.0.0,A"};
         m.AddVersionedFile(kInst + "NEW.DLL", 2, 0, 0, 0, "new");
         m.repairLockBusy = true;
         m.keptPastTimeout = true;
       }, "/ORDOVAN-UNATTENDED R", 1618,
       "! Egy másik futás javítja a telepítést; a várakozási idő lejárt, nincs javítás."},
      {"standard user registering a DLL", [](FakeMachine& m, Product& p) {
         p.installList = {"COM.DLL,$(AppPath),$(DLLSelfRegister),,3,2.0.0.0,A"};
         m.AddVersionedFile(kInst + "COM.DLL", 2, 0, 0, 0, "com");
         m.SetOs(2, 10, 0);
         m.standardUser = true;
         m.limitedToken = true;
       }, "/ORDOVAN-UNATTENDED R", 1603,
       "! Önnek nincs joga a DLL/OCX regisztrálásához! Lépjen be rendszergazdaként és indítsa "
       "újra a programot."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine m;
    m.AddFolder("C:\\PROD\\APP\\install");
    Product p;
    c.arrange(m, p);
    LayProduct(m, p);
    Outcome o = RunProgram(m, c.commandLine);
    EXPECT_TRUE(o.ended);
    EXPECT_EQ(o.code, c.status);
    ExpectNothingShown(m);
    EXPECT_TRUE(m.started.empty());
    EXPECT_TRUE(Logged(o, Cp1250("Kilépési kód: ") + std::to_string(c.status)));
    if (c.loggedLine) EXPECT_TRUE(Logged(o, Cp1250(c.loggedLine))) << c.loggedLine;
    // Unattended, a repair in another session is waited for ten minutes.
    for (const auto& request : m.lockRequests) EXPECT_EQ(request.second, kUnattendedLockWaitMs);
  }
}

TEST(Unattended, InUseWritesTheMarkerAndTheDelayedMoveAsAnInteractiveRun) {
  FakeMachine m;
  m.AddFolder("C:\\PROD\\APP\\install");
  Product p;
  p.installList = {"BUSY.DLL,$(WinSysPath),,,3,2.0.0.0,A"};
  p.terminalVersion = "3.1.4";
  LayProduct(m, p);
  m.AddVersionedFile(kInst + "BUSY.DLL", 2, 0, 0, 0, "new");
  m.AddVersionedFile(kSys + "BUSY.DLL", 1, 0, 0, 0, "old");
  m.File(kSys + "BUSY.DLL")->InUse = true;
  RunProgram(m, "/ORDOVAN-UNATTENDED R");
  ASSERT_EQ(m.delayedMoves.size(), 1u);
  EXPECT_EQ(m.delayedMoves[0].Target, kSys + "BUSY.DLL");
  EXPECT_EQ(m.Content("C:\\Program Files\\Common Files\\velkor\\restart.lst"), "3.1.4\r\n");
}

TEST(Unattended, WithoutRTheMainProgramStartsAndNeverSeesTheSwitch) {
  FakeMachine m;
  m.AddFolder("C:\\PROD\\APP\\install");
  LayProduct(m, Product{});
  Outcome o = RunProgram(m, "/ORDOVAN-UNATTENDED V x");
  EXPECT_EQ(o.code, 0);
  ExpectNothingShown(m);
  ASSERT_EQ(m.started.size(), 1u);
  EXPECT_EQ(m.started[0].CommandLine.find("UNATTENDED"), std::string::npos);
  EXPECT_NE(m.started[0].CommandLine.find("-x; x "), std::string::npos) << m.started[0].CommandLine;
  // An unchanged installation after that: the V run's "no error" end needs
  // no one either, and starts nothing, as interactively.
  m.started.clear();
  o = RunProgram(m, "/ORDOVAN-UNATTENDED V");
  EXPECT_TRUE(o.ended);
  EXPECT_EQ(o.code, 0);
  EXPECT_TRUE(Logged(o, Cp1250("  A komponensek ellenőrzése hibátlanul lezajlott.")));
  ExpectNothingShown(m);
  EXPECT_TRUE(m.started.empty());
  // The switch only counts as the first word.
  m.started.clear();
  o = RunProgram(m, "R /ORDOVAN-UNATTENDED");
  EXPECT_TRUE(m.started.empty());
}

TEST(Unattended, EveryRunIsLoggedWithItsCounters) {
  FakeMachine m;
  m.AddFolder("C:\\PROD\\APP\\install");
  LayProduct(m, Product{});
  RunProgram(m, "R");  // the first, changed run
  m.DeleteFile("C:\\PROD\\APP\\install\\ordlog.DBG");
  Outcome o = RunProgram(m, "/ORDOVAN-UNATTENDED R");  // quick, not verbose
  EXPECT_EQ(o.code, 0);
  ASSERT_FALSE(o.log.empty());
  EXPECT_EQ(std::count(o.log.begin(), o.log.end(), "============================"), 1);
  EXPECT_TRUE(Logged(o, Cp1250("Másolási hibák                : 0")));
  EXPECT_EQ(o.log.back(), Cp1250("Kilépési kód: 0"));
}

TEST(Unattended, ASystemServiceInSessionZeroIsUnattendedWithoutTheSwitch) {
  FakeMachine m;
  m.AddFolder("C:\\PROD\\APP\\install");
  Product p;
  p.installList = {"GONE.DLL,$(WinSysPath),,,3,1.0.0.0,A"};
  LayProduct(m, p);
  m.AddVersionedFile(kSys + "GONE.DLL", 1, 0, 0, 0, "old");
  m.systemService = true;
  Outcome o = RunProgram(m, "");
  EXPECT_EQ(o.code, 1603);
  ExpectNothingShown(m);
}

TEST(Unattended, InteractiveRunsKeepTheirCodes) {
  // The same missing stored copy, interactively: the window waits for its
  // button, and the exit status is the run's own.
  FakeMachine m;
  m.AddFolder("C:\\PROD\\APP\\install");
  Product p;
  p.installList = {"GONE.DLL,$(WinSysPath),,,3,1.0.0.0,A"};
  LayProduct(m, p);
  m.AddVersionedFile(kSys + "GONE.DLL", 1, 0, 0, 0, "old");
  Outcome o = RunProgram(m, "R");
  EXPECT_EQ(o.code, 0);
  EXPECT_FALSE(Logged(o, Cp1250("Kilépési kód: 0")));
}

}  // namespace
}  // namespace ordovan::test
