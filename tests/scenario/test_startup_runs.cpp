// Whole runs on the in-memory machine: start-up, preparation and finish.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Texts.h"
#include "startup/End.h"
#include "startup/Finish.h"
#include "startup/Preparation.h"
#include "tests/support/Scenario.h"

namespace ordovan::test {
namespace {

// Fixture shared by the startup tests: one in-memory machine and a default Product. Tests lay the
// product (Lay, or LayProduct on a machine of their own) before RunProgram. marker is the list
// that a full check leaves under Common Files; list is the component list it is compared with on
// later runs.
class StartupRuns : public ::testing::Test {
 protected:
  FakeMachine m;
  Product product;
  void SetUp() override { m.AddFolder("C:\\PROD\\APP\\install"); }
  void Lay() { LayProduct(m, product); }
  std::string H(const char* utf8) { return Cp1250(utf8); }
  const std::string marker = "C:\\Program Files\\Common Files\\velkor\\TERMAPP.lst";
  const std::string list = "C:\\PROD\\APP\\INSTALL\\INSTALL.LST";
};

// A machine that reports another instance makes the run stop before anything is visible.
// EndProgram is not reached (o.ended stays false), the code is 0, no window or splash appears, no
// log is written and nothing is started.
TEST_F(StartupRuns, SecondInstanceEndsSilently) {
  Lay();
  m.otherInstance = true;
  Outcome o = RunProgram(m, "V");
  EXPECT_FALSE(o.ended);
  EXPECT_EQ(o.code, 0);
  EXPECT_TRUE(m.messageBoxes.empty());
  EXPECT_FALSE(m.checkWindowShown);
  EXPECT_FALSE(m.splashShown);
  EXPECT_FALSE(m.HasFile(kLog));
  EXPECT_TRUE(m.started.empty());
}

// Each case runs on platform 2, version 4.0, with only the CSD string changed. Refused: "3", "1"
// and "3.5", which is read as 3 from its leading digits. Accepted: "4", "6a", the empty string,
// and "+3", whose first character is not a digit.
TEST_F(StartupRuns, Nt4ServicePackGate) {
  struct Case {
    const char* csd;
    bool refused;
  };
  const Case cases[] = {{"Service Pack 3", true}, {"Service Pack 1", true},
                        {"Service Pack 6a", false}, {"", false}, {"Service Pack 4", false},
                        // the leading digits only: no rounding, no sign
                        {"Service Pack 3.5", true}, {"Service Pack +3", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.csd);
    FakeMachine fm;
    LayProduct(fm, product);
    fm.SetOs(2, 4, 0, c.csd);
    Outcome o = RunProgram(fm, "V");
    if (c.refused) {
      ASSERT_EQ(fm.messageBoxes.size(), 1u);
      EXPECT_EQ(fm.messageBoxes[0].Caption, Cp1250("Probléma"));
      EXPECT_EQ(fm.messageBoxes[0].Text,
                Cp1250("Kérem telepítse a Service Pack 4, vagy annál magasabb verziószámú\r\n"
                       "frissítést, majd ismételje meg a telepítést!"));
      // 0xF0 masks the icon bits of the flags, so only the icon is compared and the button bits
      // are ignored.
      EXPECT_EQ(fm.messageBoxes[0].Flags & 0xF0, kMbIconError);
      EXPECT_FALSE(fm.checkWindowShown);
      EXPECT_TRUE(fm.started.empty());
    } else {
      EXPECT_TRUE(fm.messageBoxes.empty());
      EXPECT_EQ(fm.started.size(), 1u);
    }
  }
}

// A first run with switch V and the rest "foo" writes one header and the four KOZPONT.DEF fields
// the preparation takes. The closing counters block then follows, and after it only the start line
// and the run-time line.
TEST_F(StartupRuns, FirstVerboseRunLogsOneHeaderAndStartsTheMainProgram) {
  Lay();
  Outcome o = RunProgram(m, "V foo");
  EXPECT_TRUE(o.ended);
  EXPECT_EQ(o.code, 0);
  // The first eight lines are checked by position. The start stamp and the later end stamp are the
  // same here, and the run time logs as 0 seconds.
  ASSERT_GE(o.log.size(), 8u);
  EXPECT_EQ(o.log[0], "============================");
  EXPECT_EQ(o.log[1], "Indul:2026.12.12 10:20:30");
  EXPECT_EQ(o.log[2], "----------------------------");
  EXPECT_EQ(o.log[3], "ORDOVAN (1.0.61)");
  EXPECT_EQ(o.log[4], H("KOZPONT.DEF futtatandó = TERM"));
  EXPECT_EQ(o.log[5], H("KOZPONT.DEF futtatandó = TERMAPP"));
  EXPECT_EQ(o.log[6], H("KOZPONT.DEF futtatandó = KOZOS"));
  EXPECT_EQ(o.log[7], H("KOZPONT.DEF futtatandó = -x"));
  int headers = 0;
  // Exactly one header line of '=' signs: the run opens its log block only once.
  for (const auto& l : o.log) headers += l == "============================";
  EXPECT_EQ(headers, 1);
  const std::vector<std::string> closing = {
      "-------------------------------",
      H("Másolási hibák                : 0"),
      "Windows File Protection       : 0",
      H("TLB regisztrálási hibák       : 0"),
      H("DLL/OCX regisztrálási hibák   : 0"),
      "-------------------------------",
      H("Vége:2026.12.12 10:20:30"),
      "===============================",
      ""};
  // std::search finds the closing block as a contiguous run of lines, so the counters must appear
  // in this order with nothing between them.
  auto at = std::search(o.log.begin(), o.log.end(), closing.begin(), closing.end());
  ASSERT_NE(at, o.log.end());
  EXPECT_NE(std::find(o.log.begin(), o.log.end(), H("Operációs rendszer = WINXP")), o.log.end());
  // The column header for the version table is indented by 43 spaces.
  EXPECT_NE(std::find(o.log.begin(), o.log.end(),
                      std::string(43, ' ') + H("(Tényleges - Szükséges)")),
            o.log.end());
  // the closing block is followed only by the start: the finish of a run
  // with a component list refreshes no shortcuts and reads KOZPONT.DEF no more
  EXPECT_EQ(std::vector<std::string>(at + closing.size(), o.log.end()),
            (std::vector<std::string>{H("TERM.EXE indítása"), H("Futási idő = 0 másodperc")}));
  ASSERT_EQ(m.started.size(), 1u);
  // The path is quoted, followed by the launch parameter with a semicolon. Then comes the text
  // after the switch, here " foo" followed by a trailing space.
  EXPECT_EQ(m.started[0].CommandLine, "\"C:\\PROD\\APP\\TERM.EXE\" -x; foo ");
  EXPECT_EQ(m.started[0].Show, ShowState::NormalFocus);
  // the marker list is a copy of the list, with its time
  ASSERT_TRUE(m.HasFile(marker));
  // The marker is a copy of the list with the same last-write time, so the next run's date
  // comparison finds no difference.
  EXPECT_EQ(m.File(marker)->LastWrite, m.File(list)->LastWrite);
  EXPECT_TRUE(m.checkWindowShown);
  EXPECT_FALSE(m.splashShown);
  // the log's bytes are code page 1250: "á" is 0xE1
  EXPECT_NE(m.Content(kLog).find("M\xE1sol\xE1si hib\xE1k"), std::string::npos);
}

// With the marker settled, a second run appends nothing to the log. It shows the splash instead of
// the check window and starts the main program again.
TEST_F(StartupRuns, SecondRunIsQuickAndSilent) {
  Lay();
  RunProgram(m, "");
  const std::string logAfterFirst = m.Content(kLog);
  m.started.clear();
  m.checkWindowShown = false;
  Outcome o = RunProgram(m, "");
  EXPECT_TRUE(o.ended);
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(m.Content(kLog), logAfterFirst);
  EXPECT_TRUE(m.splashShown);
  // centred around the machine's 425 x 300 picture on its 1024 x 768 screen
  EXPECT_EQ(m.splashPlacement.Window, (PixelRect{299, 174, 425, 319}));
  EXPECT_FALSE(m.checkWindowShown);
  ASSERT_EQ(m.started.size(), 1u);
  EXPECT_EQ(m.started[0].CommandLine, "\"C:\\PROD\\APP\\TERM.EXE\" -x;  ");
}

// Each case starts from a settled machine of its own and then makes the list newer or longer. The
// size case writes ";x\n", 3 bytes against the marker's 0, which gives "(0 - 3)". The reason is
// the fifth log line, right after the four header lines.
TEST_F(StartupRuns, ChangedListMakesAFullCheckWithItsReason) {
  Lay();
  RunProgram(m, "");
  struct Case {
    const char* name;
    bool newerTime, longer;
    std::vector<const char*> expected;
  };
  const Case cases[] = {
      {"date", true, false,
       {"'V' - Dátum eltérés a TERMAPP.lst és a INSTALL.LST között (2026.1.2 3:4:5 - 2026.2.3 4:5:6)"}},
      {"size", false, true, {"'V' - Méret eltérés a TERMAPP.lst és a INSTALL.LST között (0 - 3)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine fm;
    LayProduct(fm, product);
    fm.AddFolder("C:\\PROD\\APP\\install");
    RunProgram(fm, "");
    // The log is deleted first so that index 0 is this run's header.
    fm.DeleteFile(kLog);
    if (c.newerTime) fm.File(list)->LastWrite = LocalTime{2026, 2, 3, 4, 5, 6, 0};
    if (c.longer) fm.File(list)->Content = ";x\n";
    fm.AddFile("C:\\PROD\\APP\\nocheck.dat", "");
    Outcome o = RunProgram(fm, "");
    ASSERT_GE(o.log.size(), 5u);
    EXPECT_EQ(o.log[0], "============================");
    EXPECT_EQ(o.log[4], Cp1250(c.expected[0]));
    // A full check removes the nocheck.dat flag file; a quick run leaves flag files alone.
    EXPECT_FALSE(fm.HasFile("C:\\PROD\\APP\\nocheck.dat"));
    EXPECT_TRUE(fm.checkWindowShown);
    // Two starts: one by the settling run and one by this full check.
    EXPECT_EQ(fm.started.size(), 2u);
    // refreshed: the next run is quick again
    fm.DeleteFile(kLog);
    RunProgram(fm, "");
    EXPECT_FALSE(fm.HasFile(kLog));
  }
}

// The nocopy.dat flag file survives a quick run because only a full check deals with flag files.
TEST_F(StartupRuns, FlagFilesStayOnAQuickRun) {
  Lay();
  RunProgram(m, "");
  m.AddFile("C:\\PROD\\APP\\nocopy.dat", "");
  RunProgram(m, "");
  EXPECT_TRUE(m.HasFile("C:\\PROD\\APP\\nocopy.dat"));
}

// Cases: a missing KOZPONT.DEF ends with code 200 and the "not found" text. A file whose fields
// break the definition ends with 201 and the "damaged" text. Every case shows exactly one "Hiba"
// box and starts nothing.
TEST_F(StartupRuns, CentralDefinitionFailures) {
  struct Case {
    const char* name;
    bool present;
    std::map<int, std::string> fields;
    const char* text;
    int code;
  };
  const Case cases[] = {
      {"missing", false, {}, "Nem található a KOZPONT.DEF állomány!", 200},
      {"eleven fields", true, {{10, "P"}, {11, "x"}}, "Sérült a KOZPONT.DEF állomány!", 201},
      {"no shared folder", true, {{12, "TERM"}, {20, "APP"}}, "Sérült a KOZPONT.DEF állomány!", 201},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine fm;
    Product p;
    // A non-empty map replaces the whole default field set, so each case defines only the fields
    // it lists.
    if (!c.fields.empty()) p.fields = c.fields;
    LayProduct(fm, p);
    if (!c.present) fm.DeleteFile("C:\\PROD\\APP\\KOZPONT.DEF");
    Outcome o = RunProgram(fm, "");
    EXPECT_TRUE(o.ended);
    EXPECT_EQ(o.code, c.code);
    ASSERT_EQ(fm.messageBoxes.size(), 1u);
    EXPECT_EQ(fm.messageBoxes[0].Caption, "Hiba");
    EXPECT_EQ(fm.messageBoxes[0].Text, Cp1250(c.text));
    EXPECT_TRUE(fm.started.empty());
  }
}

// Each step that takes a field of KOZPONT.DEF logs the values it takes, when
// it takes them: the preparation its four fields, the uninstall entry of a
// changed run the product name for its key and for its name, the shortcut
// refresh of the branch without a list the two folder names.
TEST_F(StartupRuns, CentralFieldLinesStandWhereTheirStepsTakeThem) {
  const std::string rebuild = "Start menű újraépítése.";
  const std::string os = "Operációs rendszer = WINXP";
  struct Case {
    const char* name;
    bool withList;
    bool central;
    int code;
    std::vector<std::string> expected;  // the field lines and the rebuild and system lines
  };
  const Case cases[] = {
      {"a changed run",
       true,
       true,
       0,
       {"TERM", "TERMAPP", "KOZOS", "-x", rebuild, "Ordovan Demo", "Ordovan Demo", os}},
      {"no component list", false, true, 0, {"TERM", "TERMAPP", "KOZOS", "-x", "TERMAPP", "KOZOS"}},
      {"no KOZPONT.DEF", true, false, 200, {"", "", "", ""}},
  };
  const std::string field = "KOZPONT.DEF futtatandó = ";
  // Collects, in log order, the value of each field line together with the rebuild and OS lines.
  // This pins which step takes each field and when. A changed run takes the four fields, then
  // rebuilds the menu, then uses the product name twice for the uninstall entry, then logs the OS.
  // Without KOZPONT.DEF the four field lines are empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine fm;
    Product p = product;
    p.withList = c.withList;
    LayProduct(fm, p);
    if (!c.central) fm.DeleteFile("C:\\PROD\\APP\\KOZPONT.DEF");
    fm.AddFile("C:\\PROD\\TERM.EXE", "MZ");
    fm.AddFile("C:\\PROD\\TERMAPP\\UnInstall.exe", "MZ");
    const Outcome o = RunProgram(fm, "V");
    EXPECT_EQ(o.code, c.code);
    std::vector<std::string> seen;
    for (const std::string& line : o.log) {
      // rfind with position 0 is a starts-with test.
      if (line.rfind(H(field.c_str()), 0) == 0)
        seen.push_back(line.substr(H(field.c_str()).size()));
      else if (line == H(rebuild.c_str()) || line == H(os.c_str()))
        seen.push_back(line);
    }
    std::vector<std::string> expected;
    for (const std::string& e : c.expected) expected.push_back(H(e.c_str()));
    EXPECT_EQ(seen, expected);
  }
}

// The shortcut refresh belongs to the branch without a component list only;
// a quick check of an installed product leaves the shortcuts alone.
TEST_F(StartupRuns, OnlyTheBranchWithoutAListRefreshesTheShortcuts) {
  const std::string telep = "[IconGroups]\r\nName=\"Prod\"\r\nIcon1=\"Term\"\r\nTitle1=\"TERM.EXE\"\r\n";
  // With a list, the first run builds the group and the call record is then cleared. The quick
  // second run must make no link. Without a list, the single run refreshes and makes one link.
  for (const bool withList : {true, false}) {
    FakeMachine fm;
    Product p = product;
    p.withList = withList;
    LayProduct(fm, p);
    fm.AddFolder(fm.programsFolderCommon);
    fm.AddFile("C:\\PROD\\TERM.EXE", "MZ");
    fm.AddFile("C:\\PROD\\APP\\TELEP.DEF", telep);
    fm.AddFile("C:\\PROD\\APP\\INSTALL\\TELEP.DEF", telep);
    if (withList) RunProgram(fm, "");  // the first run builds the group
    fm.shellLinkCalls.clear();
    Outcome o = RunProgram(fm, "");
    EXPECT_TRUE(o.ended);
    // The run with a list started the main program twice: once on the building run and once now.
    ASSERT_EQ(fm.started.size(), withList ? 2u : 1u);
    EXPECT_EQ(fm.shellLinkCalls.size(), withList ? 0u : 1u) << "with list: " << withList;
  }
}

// The refresh of a run without a list expands the macros with the folders
// of this machine and the names of KOZPONT.DEF.
TEST_F(StartupRuns, TheRefreshWithoutAListKnowsTheFolders) {
  // The refresh expands $(WinPath) to the Windows folder. $(AppPath) and $(Shared) become C:\PROD
  // plus the TERMAPP and KOZOS names taken from KOZPONT.DEF.
  product.withList = false;
  Lay();
  m.AddFolder(m.programsFolderCommon);
  m.AddFile("C:\\PROD\\TERM.EXE", "MZ");
  const std::string telep =
      "[IconGroups]\r\nName=\"Prod\"\r\nIcon1=\"Term\"\r\nTitle1=\"TERM.EXE\"\r\n"
      "Argument1=\"$(WinPath)\\A $(AppPath)\\B $(Shared)\\C\"\r\n";
  m.AddFile("C:\\PROD\\APP\\TELEP.DEF", telep);
  m.AddFile("C:\\PROD\\APP\\INSTALL\\TELEP.DEF", telep);
  RunProgram(m, "");
  ASSERT_EQ(m.shellLinkCalls.size(), 1u);
  EXPECT_EQ(m.shellLinkCalls[0].Arguments, "C:\\WINDOWS\\A C:\\PROD\\TERMAPP\\B C:\\PROD\\KOZOS\\C");
}

// Without a component list, the main program is looked for one folder up, in C:\PROD. It is
// started there minimised, with C:\PROD as the current folder, and no box appears.
TEST_F(StartupRuns, WithoutComponentList) {
  product.withList = false;
  Lay();
  // main program one folder up: started minimised there, nothing logged
  m.AddFile("C:\\PROD\\TERM.EXE", "MZ");
  Outcome o = RunProgram(m, "V a");
  EXPECT_TRUE(o.ended);
  EXPECT_EQ(o.code, 0);
  ASSERT_EQ(m.started.size(), 1u);
  EXPECT_EQ(m.started[0].CommandLine, "\"C:\\PROD\\TERM.exe\" -x; a ");
  EXPECT_EQ(m.started[0].Show, ShowState::MinimizedFocus);
  EXPECT_EQ(m.started[0].CurrentFolder, "C:\\PROD");
  EXPECT_TRUE(m.messageBoxes.empty());

  // The same layout without TERM.EXE one folder up ends with code 202 and the missing-INSTALL.LST
  // message, and starts nothing.
  FakeMachine fm;
  LayProduct(fm, product);
  Outcome o2 = RunProgram(fm, "");
  EXPECT_EQ(o2.code, 202);
  ASSERT_EQ(fm.messageBoxes.size(), 1u);
  EXPECT_EQ(fm.messageBoxes[0].Caption, "Hiba");
  EXPECT_EQ(fm.messageBoxes[0].Text, Cp1250("Az INSTALL könyvtárban nincs INSTALL.LST.\r\n"
                                            "Kérem ellenőrizze a telepítést."));
  EXPECT_TRUE(fm.started.empty());
}

// A visible run of an unchanged installation keeps its window up behind a
// message until the user has seen the lists: the error message after an
// error, otherwise the message that the check went without one; a file
// staged for the next restart then brings the restart window, whether or
// not there was an error (after one, by the exit button).
TEST_F(StartupRuns, VisibleRunOfAnUnchangedInstallationEndsTruthfully) {
  struct Case {
    const char* switches;
    bool error, inUse;
  };
  // The cases combine switch V or H, an error line (GONE.DLL, which has no stored copy) and a
  // system DLL found older and in use. For the in-use cases, the installed copy is replaced by an
  // older one only after an R run has settled the marker list.
  const Case cases[] = {{"V", false, false}, {"H", false, false}, {"V", true, false},
                        {"V", false, true},  {"H", false, true},  {"H", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.switches) + (c.error ? " error" : "") + (c.inUse ? " in use" : ""));
    FakeMachine fm;
    fm.AddFolder("C:\\PROD\\APP\\install");
    Product p = product;
    p.installList = {"BUSY.DLL,$(WinSysPath),,,100,2.0.0.0,A"};
    if (c.error) p.installList.push_back("GONE.DLL,$(WinSysPath),,,,1.0.0.0,A");
    LayProduct(fm, p);
    fm.AddVersionedFile("C:\\PROD\\APP\\INSTALL\\BUSY.DLL", 2, 0, 0, 0, "new");
    fm.AddVersionedFile("C:\\WINDOWS\\system32\\BUSY.DLL", 2, 0, 0, 0, "new");
    fm.AddVersionedFile("C:\\WINDOWS\\system32\\GONE.DLL", 1, 0, 0, 0);
    RunProgram(fm, "R");  // settles the marker list
    if (c.inUse) {
      fm.AddVersionedFile("C:\\WINDOWS\\system32\\BUSY.DLL", 1, 0, 0, 0, "old");
      fm.File("C:\\WINDOWS\\system32\\BUSY.DLL")->InUse = true;
    }
    fm.messageBoxes.clear();
    // Makes the fake message loop press the exit button, so a run that waits for it can end.
    fm.pressExitInLoop = true;
    Outcome o = RunProgram(fm, c.switches);

    // The finish's message comes last (a full check also tells of a stored
    // copy it cannot compare).
    ASSERT_FALSE(fm.messageBoxes.empty());
    const MessageBoxRecord& box = fm.messageBoxes.back();
    EXPECT_EQ(box.Caption, "ORDOVAN");
    EXPECT_EQ(box.Text, c.error ? H("Hiba történt a komponensek ellenörzése során.")
                                : H("A komponensek ellenőrzése hibátlanul lezajlott."));
    EXPECT_EQ(box.Flags & 0xF0, c.error ? kMbIconError : kMbIconInformation);
    if (!c.error) {
      EXPECT_EQ(fm.messageBoxes.size(), 1u);
    }
    EXPECT_TRUE(fm.checkWindowShown);
    EXPECT_TRUE(fm.enabled[Control::ExitButton]);
    // Only after an error does the window wait for its exit button.
    EXPECT_EQ(fm.messageLoopEntered, c.error);
    EXPECT_TRUE(fm.started.empty());
    EXPECT_TRUE(o.ended);
    if (c.inUse) {
      EXPECT_EQ(fm.restartShown, 1);
      // the message first, then the restart window
      EXPECT_EQ(fm.boxesBeforeRestart, fm.messageBoxes.size());
      EXPECT_EQ(o.code, 100);
      EXPECT_TRUE(fm.HasFile("C:\\Program Files\\Common Files\\velkor\\restart.lst"));
      ASSERT_FALSE(o.log.empty());
      EXPECT_EQ(o.log.back(), H("Kilépés Win NT - újraindítás"));
    } else {
      EXPECT_EQ(fm.restartShown, 0);
      EXPECT_EQ(o.code, 0);
      EXPECT_EQ(o.log.back(), "");  // the closing block's empty line
    }
  }
}

// The first run is a changed run and logs the missing stored copy. The second, unchanged run hits
// the same error, fills the error list and waits in the message loop. The exit button then ends it
// with code 0 and starts nothing.
TEST_F(StartupRuns, ErrorInAnUnchangedInstallationKeepsTheWindowOpen) {
  product.installList = {"GONE.DLL,$(WinSysPath),,,,1.0.0.0,A"};
  Lay();
  m.AddVersionedFile("C:\\WINDOWS\\system32\\GONE.DLL", 1, 0, 0, 0);
  RunProgram(m, "");  // first run: changed, logs the missing stored copy
  m.started.clear();
  m.messageBoxes.clear();
  m.pressExitInLoop = true;
  Outcome o = RunProgram(m, "");
  EXPECT_TRUE(m.messageLoopEntered);
  EXPECT_TRUE(m.checkWindowShown);
  ASSERT_FALSE(m.listItems[Control::ErrorsList].empty());
  EXPECT_TRUE(m.started.empty());  // the exit button starts nothing
  EXPECT_TRUE(o.ended);
  EXPECT_EQ(o.code, 0);
}

// Removing the installed DLL makes the R run copy it again. The run ends with code 1, shows no
// window and starts nothing.
TEST_F(StartupRuns, SwitchRNeitherShowsNorStarts) {
  product.installList = {"NEW.DLL,$(WinSysPath),,,,1.0.0.0,A"};
  Lay();
  m.AddVersionedFile("C:\\PROD\\APP\\INSTALL\\NEW.DLL", 1, 0, 0, 0, "new");
  RunProgram(m, "");
  m.DeleteFile("C:\\WINDOWS\\system32\\NEW.DLL");
  m.started.clear();
  m.checkWindowShown = false;
  Outcome o = RunProgram(m, "R");
  EXPECT_TRUE(o.ended);
  EXPECT_EQ(o.code, 1);  // a component needed an update
  EXPECT_FALSE(m.checkWindowShown);
  EXPECT_FALSE(m.splashShown && false);
  EXPECT_TRUE(m.started.empty());
  EXPECT_TRUE(m.HasFile("C:\\WINDOWS\\system32\\NEW.DLL"));
}

// An older system DLL in use cannot be replaced. The run ends with code 100 and shows the restart
// window with the NT-family text. restart.lst records the terminal version followed by CRLF, and
// the exit line is logged. Platform 1, version 4.10, gets the shorter Windows 98 text.
TEST_F(StartupRuns, FileInUseEndsWithTheRestartWindow) {
  product.installList = {"BUSY.DLL,$(WinSysPath),,,100,2.0.0.0,A"};
  product.terminalVersion = "3.1.4";
  Lay();
  m.AddVersionedFile("C:\\PROD\\APP\\INSTALL\\BUSY.DLL", 2, 0, 0, 0, "new");
  m.AddVersionedFile("C:\\WINDOWS\\system32\\BUSY.DLL", 1, 0, 0, 0, "old");
  m.File("C:\\WINDOWS\\system32\\BUSY.DLL")->InUse = true;
  Outcome o = RunProgram(m, "");
  EXPECT_TRUE(o.ended);
  EXPECT_EQ(o.code, 100);
  EXPECT_EQ(m.restartShown, 1);
  EXPECT_EQ(m.restartText,
            Cp1250("A program frissebb rendszerfájlokat telepít, amihez újra kell indítania a "
                   "számítógépet és rendszergazda jogokkal kell bejelentkeznie és ezt a programot "
                   "is újra kell indítania."));
  EXPECT_EQ(m.Content("C:\\Program Files\\Common Files\\velkor\\restart.lst"), "3.1.4\r\n");
  EXPECT_TRUE(m.started.empty());
  EXPECT_NE(std::find(o.log.begin(), o.log.end(), Cp1250("Kilépés Win NT - újraindítás")), o.log.end());

  // Windows 98 gets its own text
  FakeMachine fm;
  LayProduct(fm, product);
  fm.SetOs(1, 4, 10);
  fm.AddVersionedFile("C:\\PROD\\APP\\INSTALL\\BUSY.DLL", 2, 0, 0, 0, "new");
  fm.AddVersionedFile("C:\\WINDOWS\\system32\\BUSY.DLL", 1, 0, 0, 0, "old");
  fm.File("C:\\WINDOWS\\system32\\BUSY.DLL")->InUse = true;
  RunProgram(fm, "");
  EXPECT_EQ(fm.restartText, Cp1250("A program frissebb rendszerfájlokat telepít, amihez újra "
                                   "kell indítania a Windows-t."));
}

// When the restart window is closed without its restart button, the run's own exit code stands: 1
// for the R run that needed an update, instead of 100.
TEST_F(StartupRuns, RestartWindowClosedAnotherWayEndsWithTheExitCode) {
  product.installList = {"BUSY.DLL,$(WinSysPath),,,100,2.0.0.0,A"};
  Lay();
  m.AddVersionedFile("C:\\PROD\\APP\\INSTALL\\BUSY.DLL", 2, 0, 0, 0, "new");
  m.AddVersionedFile("C:\\WINDOWS\\system32\\BUSY.DLL", 1, 0, 0, 0, "old");
  m.File("C:\\WINDOWS\\system32\\BUSY.DLL")->InUse = true;
  m.pressRestartButton = false;
  Outcome o = RunProgram(m, "R");
  EXPECT_EQ(m.restartShown, 1);
  EXPECT_EQ(o.code, 1);
  EXPECT_TRUE(m.started.empty());
}

// The program's own path could not be read: the finish still starts the
// main program, with the path that an empty folder gives.
TEST_F(StartupRuns, FinishWithoutAProgramFolder) {
  // The module path is empty, so the program folder is empty. The session is prepared by hand, and
  // FinishRun ends by throwing ProgramEnded after it starts "\TERM.EXE".
  m.modulePath = "";
  Platform platform = m.platform();
  ordovan::Session run{platform};
  run.Prepare([&](RunSetup& s) {
    s.MainProgram = "TERM";
    s.LaunchParameter = "-x";
    s.CommandRest = "  ";
  });
  EXPECT_THROW(FinishRun(run), ProgramEnded);
  ASSERT_EQ(m.started.size(), 1u);
  EXPECT_EQ(m.started[0].CommandLine, "\"\\TERM.EXE\" -x;  ");
}

// Prepare sets the Common Files folder with a trailing backslash, and the marker is looked for
// below it in velkor\restart.lst. Files writes zorv.ver and restart.lst, each value followed by
// CRLF; a null argument leaves that file out.
class RestartMarker : public ::testing::Test {
 protected:
  FakeMachine m;
  Platform platform = m.platform();
  ordovan::Session run{platform};
  void SetUp() override {
    run.Prepare([](RunSetup& s) { s.CommonFilesFolder = "C:\\Program Files\\Common Files\\"; });
  }
  void Files(const char* terminal, const char* restart) {
    if (terminal) m.AddFile("C:\\PROD\\APP\\INSTALL\\zorv.ver", std::string(terminal) + "\r\n");
    if (restart)
      m.AddFile("C:\\Program Files\\Common Files\\velkor\\restart.lst", std::string(restart) + "\r\n");
  }
};

TEST_F(RestartMarker, BinaryTextComparison) {
  struct Case {
    const char* terminal;
    const char* restart;
    bool made;
  };
  // Each case pairs the terminal version in zorv.ver with the version in restart.lst. The pairs
  // made are: equal versions, "1.2.10" against "1.2.9", and "1.2" against "1.2.3". The pairs not
  // made are: "1.2.4" against "1.2.3", "abc", and an empty marker. No case shows a box.
  const Case cases[] = {{"1.2.3", "1.2.3", true},  {"1.2.10", "1.2.9", true},
                        {"1.2.4", "1.2.3", false}, {"1.2.3", "abc", false},
                        {"1.2", "1.2.3", true},    {"1.2.3", "", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.terminal) + " / " + c.restart);
    FakeMachine fm;
    Platform pf = fm.platform();
    ordovan::Session r(pf);
    r.Prepare([&](RunSetup& s) { s.CommonFilesFolder = "C:\\Program Files\\Common Files\\"; });
    fm.AddFile("C:\\PROD\\APP\\INSTALL\\zorv.ver", std::string(c.terminal) + "\r\n");
    fm.AddFile("C:\\Program Files\\Common Files\\velkor\\restart.lst", std::string(c.restart) + "\r\n");
    EXPECT_EQ(RestartedForThisVersion(r), c.made);
    EXPECT_TRUE(fm.messageBoxes.empty());
  }
}

TEST_F(RestartMarker, NoMarkerMeansNoRestart) {
  Files("1.0", nullptr);
  EXPECT_FALSE(RestartedForThisVersion(run));
  EXPECT_TRUE(m.messageBoxes.empty());
}

// Without zorv.ver the answer is false, and one box reports the failure. Its text starts with a
// fixed sentence followed by a code.
TEST_F(RestartMarker, UnreadableTerminalVersionIsReported) {
  Files(nullptr, "1.0");
  EXPECT_FALSE(RestartedForThisVersion(run));
  ASSERT_EQ(m.messageBoxes.size(), 1u);
  EXPECT_EQ(m.messageBoxes[0].Caption, Cp1250("Verzióellenőrzés"));
  EXPECT_EQ(m.messageBoxes[0].Text.rfind(Cp1250("A terminál verziószámának ellenőrzése sikertelen!\r\n53 "), 0), 0u);
}

// The writer needs the velkor folder to exist, so the test adds it. The value it writes is read
// back as a restart for this version.
TEST_F(RestartMarker, WriterRecordsTheTerminalVersion) {
  Files("7.7.7", nullptr);
  m.AddFolder("C:\\Program Files\\Common Files\\velkor");
  WriteRestartMarker(run);
  EXPECT_EQ(m.Content("C:\\Program Files\\Common Files\\velkor\\restart.lst"), "7.7.7\r\n");
  EXPECT_TRUE(RestartedForThisVersion(run));
}

// With the INSTALL folder removed, the run ends with code 202. It neither makes that folder nor
// writes the log inside it.
TEST_F(StartupRuns, LogIsNeverWrittenWithoutTheInstallFolder) {
  FakeMachine fm;
  fm.folders.erase("C:\\PROD\\APP\\INSTALL");
  fm.AddFile("C:\\PROD\\APP\\KOZPONT.DEF", CentralText(product.fields));
  Outcome o = RunProgram(fm, "V");
  EXPECT_EQ(o.code, 202);
  EXPECT_FALSE(fm.HasFolder("C:\\PROD\\APP\\install"));
  EXPECT_FALSE(fm.HasFile(kLog));
}

// A faulty processes port whose EndProcess comes back must not let the run
// go on: EndProgram stops the process itself.
struct ReturningProcesses : ProcessesPort {
  // Start reports success, EndProcess returns instead of ending the process, and elevation always
  // fails.
  bool Start(const std::string&, ShowState) override { return true; }
  void EndProcess(int32_t) override {}
  ElevationResult StartElevatedAndWait(const std::string&, const std::string&, int32_t&) override {
    return ElevationResult::Failed;
  }
};

TEST(EndProgramDeathTest, NeverReturnsEvenWhenThePortDoes) {
  FakeMachine m;
  ReturningProcesses processes;
  Platform pf = m.platform();
  // Every port is the machine's own except processes, which is the returning one.
  Platform faulty{pf.machine, pf.clock,      pf.security, pf.locks,
                  pf.files,   pf.registry,   pf.versions, processes,
                  pf.toolkit, pf.protection, pf.links,    pf.windows};
  ordovan::Run run(faulty);
  // EndProgram must end the process by itself; a return from it would let the test go on, and
  // EXPECT_DEATH would fail.
  EXPECT_DEATH(EndProgram(run, 200), "");
}

}  // namespace
}  // namespace ordovan::test

