// A standard user on the NT family: what a run does where only
// administrators may write (system folder, Program Files, HKLM, delayed
// moves, the all-users shell folders).
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/Scenario.h"

namespace ordovan {
namespace {

using namespace test;

bool Logged(const Outcome& o, const std::string& utf8) {
  return std::find(o.log.begin(), o.log.end(), Cp1250(utf8)) != o.log.end();
}

TEST(StandardUser, SystemFolderCopiesEndInTheRestartMessageWithNothingScheduled) {
  // The copy into the system folder fails as a file in use would; staging
  // it fails too, so nothing is scheduled, both count as copy errors, and
  // the restart message asks the user to log on as an administrator.
  FakeMachine m;
  Product p;
  p.installList = {"NEW.DLL,$(WinSysPath),,,3,2.0.0.0,A", "BUSY.DLL,$(WinSysPath),,,3,2.0.0.0,A",
                   "APP.DAT,$(AppPath),,,3,,A"};
  LayProduct(m, p);
  m.AddVersionedFile("C:\\PROD\\APP\\INSTALL\\NEW.DLL", 2, 0, 0, 0, "new");
  m.AddVersionedFile("C:\\PROD\\APP\\INSTALL\\BUSY.DLL", 2, 0, 0, 0, "new");
  m.AddVersionedFile("C:\\WINDOWS\\system32\\BUSY.DLL", 1, 0, 0, 0, "old");
  m.File("C:\\WINDOWS\\system32\\BUSY.DLL")->InUse = true;
  m.AddFile("C:\\PROD\\APP\\INSTALL\\APP.DAT", "dat");
  m.AddFile("C:\\PROD\\TERMAPP\\UnInstall.exe", "x");
  m.standardUser = true;
  Outcome o = RunProgram(m, "");

  EXPECT_TRUE(o.ended);
  EXPECT_EQ(o.code, 100);
  EXPECT_EQ(m.restartShown, 1);
  EXPECT_NE(m.restartText.find(Cp1250("rendszergazda jogokkal")), std::string::npos);
  EXPECT_FALSE(m.HasFile("C:\\WINDOWS\\system32\\NEW.DLL"));
  EXPECT_FALSE(m.HasFile("C:\\WINDOWS\\system32\\xx0.bak"));
  EXPECT_TRUE(m.delayedMoves.empty());
  EXPECT_EQ(m.Content("C:\\WINDOWS\\system32\\BUSY.DLL"), "old");
  EXPECT_TRUE(Logged(o, "  Újraindítás kell. File:NEW.DLL"));
  EXPECT_TRUE(Logged(o, "Másolási hibák                : 2"));
  // What the user may write is written.
  EXPECT_EQ(m.Content("C:\\PROD\\APP.DAT"), "dat");
  EXPECT_TRUE(Logged(o, "  SIKERES MASOLAS:APP.DAT"));
  // The uninstall entry below HKLM is not written, and nothing says so.
  EXPECT_FALSE(m.HasKey(kHkeyLocalMachine,
                        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ordovan Demo"));
  // Neither the restart marker nor the marker list below Program Files.
  EXPECT_FALSE(m.HasFile("C:\\Program Files\\Common Files\\velkor\\restart.lst"));
  EXPECT_TRUE(m.messageBoxes.empty());
}

TEST(StandardUser, DllRegistrationEndsWithTheRightsMessage) {
  FakeMachine m;
  Product p;
  p.installList = {"COM.DLL,$(AppPath),$(DLLSelfRegister),,3,2.0.0.0,A",
                   "LATER.DAT,$(AppPath),,,3,,A"};
  LayProduct(m, p);
  m.AddVersionedFile("C:\\PROD\\APP\\INSTALL\\COM.DLL", 2, 0, 0, 0, "com");
  m.AddFile("C:\\PROD\\APP\\INSTALL\\LATER.DAT", "dat");
  m.standardUser = true;
  Outcome o = RunProgram(m, "V");

  EXPECT_TRUE(o.ended);
  EXPECT_EQ(m.Content("C:\\PROD\\COM.DLL"), "com");  // its own folder: copied
  ASSERT_EQ(m.messageBoxes.size(), 1u);
  EXPECT_EQ(m.messageBoxes[0].Caption, Cp1250("Regisztrálási hiba"));
  EXPECT_EQ(m.messageBoxes[0].Text,
            Cp1250("Önnek nincs joga a DLL/OCX regisztrálásához!\r\n"
                   "Lépjen be rendszergazdaként és indítsa újra a programot."));
  EXPECT_EQ(m.messageBoxes[0].Flags & kMbIconError, kMbIconError);
  EXPECT_FALSE(m.HasFile("C:\\PROD\\LATER.DAT"));  // the pass ended there
  EXPECT_TRUE(m.started.empty());
  EXPECT_EQ(m.restartShown, 0);
}

TEST(StandardUser, AllUsersShortcutsAreNotMade) {
  // The all-users Programs folder is read from HKLM with access 0x3F, which
  // a standard user is denied: the group is not made, and the run goes on.
  for (bool standard : {false, true}) {
    SCOPED_TRACE(standard ? "standard user" : "administrator");
    FakeMachine m;
    Product p;
    p.installList = {"APP.DAT,$(AppPath),,,3,,A"};
    LayProduct(m, p);
    m.AddFile("C:\\PROD\\APP\\INSTALL\\APP.DAT", "dat");
    m.AddFile("C:\\PROD\\APP\\INSTALL\\TELEP.DEF",
              "[IconGroups]\r\nName=\"Ordovan\"\r\nIcon1=\"Terminal\"\r\nTitle1=\"TERM.EXE\"\r\n"
              "[GeneralIni]\r\nx=y\r\n");
    m.AddFolder(m.programsFolderCommon);
    m.standardUser = standard;
    RunProgram(m, "");

    EXPECT_EQ(m.shellLinkCalls.empty(), standard);
    EXPECT_EQ(m.Content("C:\\PROD\\APP.DAT"), "dat");
    EXPECT_EQ(m.started.size(), 1u);  // the main program starts all the same
  }
}

}  // namespace
}  // namespace ordovan
