// Unattended runs for deployment tools: nothing shown, every message box
// answered and logged, and an exit status that those tools read.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>

#include "core/Texts.h"
#include "startup/Unattended.h"
#include "tests/support/Scenario.h"

namespace ordovan::test {
namespace {

// The fake keys its files by upper-cased path (see the "ORDLOG.DBG" and "SYSTEM32" lookups further
// down), so kInst in capitals names the same folder that the tests create as "install".
const std::string kSys = "C:\\WINDOWS\\system32\\";
const std::string kInst = "C:\\PROD\\APP\\INSTALL\\";

// Matches a whole log line exactly, so leading spaces and the Cp1250 encoding of the expected text
// must agree with what the run wrote.
bool Logged(const Outcome& o, const std::string& line) {
  return std::find(o.log.begin(), o.log.end(), line) != o.log.end();
}

// Covers every surface the fake records as visible: message boxes, the check window, the splash,
// the restart prompt (a count, so it must stay 0), the message loop and any elevation request.
void ExpectNothingShown(const FakeMachine& m) {
  EXPECT_TRUE(m.messageBoxes.empty());
  EXPECT_FALSE(m.checkWindowShown);
  EXPECT_FALSE(m.splashShown);
  EXPECT_EQ(m.restartShown, 0);
  EXPECT_FALSE(m.messageLoopEntered);
  EXPECT_TRUE(m.elevationRequests.empty());
}

// One unattended run. arrange fills the machine and product before LayProduct lays it out; a null
// loggedLine means only the exit-status line is checked.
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
         // The stored copy in kInst is version 2 and the one in system32 version 1, so the run has
         // a newer file to copy over the old one.
         p.installList = {"NEW.DLL,$(WinSysPath),,,3,2.0.0.0,A"};
         m.AddVersionedFile(kInst + "NEW.DLL", 2, 0, 0, 0, "new");
         m.AddVersionedFile(kSys + "NEW.DLL", 1, 0, 0, 0, "old");
       }, "/ORDOVAN-UNATTENDED R", 0, "  SIKERES MASOLAS:NEW.DLL"},
      {"file in use", [](FakeMachine& m, Product& p) {
         p.installList = {"BUSY.DLL,$(WinSysPath),,,3,2.0.0.0,A"};
         m.AddVersionedFile(kInst + "BUSY.DLL", 2, 0, 0, 0, "new");
         m.AddVersionedFile(kSys + "BUSY.DLL", 1, 0, 0, 0, "old");
         // Only the target is busy; the stored copy is readable, so the run cannot replace the
         // file in place and the expected status becomes 3010.
         m.File(kSys + "BUSY.DLL")->InUse = true;
       }, "/ORDOVAN-UNATTENDED R", 3010, "Kilépés Win NT - újraindítás"},
      {"missing stored copy", [](FakeMachine& m, Product& p) {
         // Only the installed copy exists; nothing is added under kInst, so the copy source is
         // absent.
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
         // The repair lock is held by someone else and stays held past the wait, so the run gives
         // up with 1618 instead of repairing.
         m.repairLockBusy = true;
         m.keptPastTimeout = true;
       }, "/ORDOVAN-UNATTENDED R", 1618,
       "! Egy másik futás javítja a telepítést; a várakozási idő lejárt, nincs javítás."},
      {"standard user registering a DLL", [](FakeMachine& m, Product& p) {
         p.installList = {"COM.DLL,$(AppPath),$(DLLSelfRegister),,3,2.0.0.0,A"};
         m.AddVersionedFile(kInst + "COM.DLL", 2, 0, 0, 0, "com");
         // Windows version 10 with a standard user and a limited token: unattended, registration
         // fails with 1603, and ExpectNothingShown also asserts that no elevation was requested.
         m.SetOs(2, 10, 0);
         m.standardUser = true;
         m.limitedToken = true;
       }, "/ORDOVAN-UNATTENDED R", 1603,
       "! Önnek nincs joga a DLL/OCX regisztrálásához! Lépjen be rendszergazdaként és indítsa "
       "újra a programot."},
  };
  // Each case gets a fresh FakeMachine and Product, so no file, flag or hook from one case reaches
  // the next.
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
    // No unattended R run in the table starts the main program afterwards, whatever its status.
    EXPECT_TRUE(m.started.empty());
    // The exit-status line is logged on success too; case 1 needs the line with 0.
    EXPECT_TRUE(Logged(o, Cp1250("Kilépési kód: ") + std::to_string(c.status)));
    if (c.loggedLine) {
      EXPECT_TRUE(Logged(o, Cp1250(c.loggedLine))) << c.loggedLine;
    }
    // Unattended, a repair in another session is waited for ten minutes.
    for (const auto& request : m.lockRequests) EXPECT_EQ(request.second, kUnattendedLockWaitMs);
  }
}

// Unlike the table, the files are added after LayProduct here; the run must still schedule the
// delayed move and write the restart marker just as an interactive run would.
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
  // The restart list holds the product's terminalVersion followed by CRLF.
  EXPECT_EQ(m.Content("C:\\Program Files\\Common Files\\velkor\\restart.lst"), "3.1.4\r\n");
}

// V with an argument: the main program is started once, and its command line carries "-x; x " but
// nothing of the unattended switch.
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
  // Same machine, nothing changed since the first run, no argument after V.
  o = RunProgram(m, "/ORDOVAN-UNATTENDED V");
  EXPECT_TRUE(o.ended);
  EXPECT_EQ(o.code, 0);
  EXPECT_TRUE(Logged(o, Cp1250("  A komponensek ellenőrzése hibátlanul lezajlott.")));
  ExpectNothingShown(m);
  EXPECT_TRUE(m.started.empty());
  // The switch only counts as the first word.
  m.started.clear();
  // Here R is the first word and the switch only follows it, so the run is a plain R run and
  // starts nothing.
  o = RunProgram(m, "R /ORDOVAN-UNATTENDED");
  EXPECT_TRUE(m.started.empty());
}

TEST(Unattended, EveryRunIsLoggedWithItsCounters) {
  FakeMachine m;
  m.AddFolder("C:\\PROD\\APP\\install");
  LayProduct(m, Product{});
  // The first run changes the installation; deleting its log afterwards leaves the file holding
  // only the second run's lines.
  RunProgram(m, "R");  // the first, changed run
  m.DeleteFile("C:\\PROD\\APP\\install\\ordlog.DBG");
  Outcome o = RunProgram(m, "/ORDOVAN-UNATTENDED R");  // quick, not verbose
  EXPECT_EQ(o.code, 0);
  ASSERT_FALSE(o.log.empty());
  // Exactly one separator line, so the log holds one run's block, and it ends with the exit-status
  // line.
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
  // An empty command line: being a system service alone makes the run unattended, so the missing
  // copy ends with 1603 and nothing is shown.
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
  // The same missing copy as above, but interactive: status 0, and no exit-status line is logged,
  // since that line belongs to unattended runs.
  Outcome o = RunProgram(m, "R");
  EXPECT_EQ(o.code, 0);
  EXPECT_FALSE(Logged(o, Cp1250("Kilépési kód: 0")));
}

// ---- every write that did not happen reaches the exit status

const std::string kVelkor = "C:\\Program Files\\Common Files\\velkor";

// rfind(start, 0) == 0 tests for a prefix, for messages whose tail (an error code and its text)
// varies.
bool LoggedStarting(const Outcome& o, const std::string& start) {
  return std::any_of(o.log.begin(), o.log.end(),
                     [&start](const std::string& l) { return l.rfind(start, 0) == 0; });
}

// failedWrite is matched only as a line prefix, so a case can give just the stable start of the
// message.
struct Unwritable {
  const char* name;
  std::function<void(FakeMachine&, Product&)> arrange;
  const char* failedWrite;  // the start of the "! " line, UTF-8
};

// A first, changed run that would end with 0 but for the one write that
// cannot happen.
void LayCleanRepair(FakeMachine& m, Product& p) {
  p.installList = {"NEW.DLL,$(WinSysPath),,,3,2.0.0.0,A"};
  m.AddVersionedFile(kInst + "NEW.DLL", 2, 0, 0, 0, "new");
  m.AddVersionedFile(kSys + "NEW.DLL", 1, 0, 0, 0, "old");
}

TEST(UnattendedFailedWrites, EachUnwritableItemEndsWith1603AndSaysWhy) {
  const Unwritable cases[] = {
      {"marker list: a file named velkor where its folder goes",
       [](FakeMachine& m, Product& p) {
         LayCleanRepair(m, p);
         // A file named velkor takes the place of the folder, so the marker list inside it cannot
         // be written.
         m.AddFile(kVelkor, "not a folder");
       },
       "! Sikertelen írás: C:\\Program Files\\Common Files\\velkor\\TERMAPP.lst"},
      {"restart marker: its folder takes no new file",
       [](FakeMachine& m, Product& p) {
         LayCleanRepair(m, p);
         m.File(kSys + "NEW.DLL")->InUse = true;
         m.AddFolder(kVelkor);
         // The marker list goes in first; the folder refuses new files from
         // the copy of the component on, so the restart marker fails.
         m.beforeCopy = [&m](const std::string& source) {
           if (Upper(source) == Upper(kInst + "NEW.DLL")) m.RefuseNewFilesIn(kVelkor);
         };
       },
       "! Sikertelen írás: C:\\Program Files\\Common Files\\velkor\\restart.lst"},
      {"restart marker: the disk fills up, and a scanner holds the new file when it is removed",
       [](FakeMachine& m, Product& p) {
         LayCleanRepair(m, p);
         m.File(kSys + "NEW.DLL")->InUse = true;
         m.AddFolder(kVelkor);
         m.beforeCopy = [&m](const std::string& source) {
           if (Upper(source) == Upper(kInst + "NEW.DLL")) m.RefuseWritesBelow(kVelkor, kErrorDiskFull);
         };
         // The failed write's reason is what is logged, not the removal's.
         m.refuse = [](const std::string& call, const std::string& target) {
           return call == "DeleteFile" && target.find("~ordovan-") != std::string::npos
                      ? kErrorSharingViolation
                      : 0u;
         };
       },
       "! Sikertelen írás: C:\\Program Files\\Common Files\\velkor\\restart.lst (hibakód: 112, "
       "megtelt a lemez)"},
      {"shortcut: the link is not made",
       [](FakeMachine& m, Product& p) {
         LayCleanRepair(m, p);
         // A TELEP.DEF with one icon group asks for a shortcut; shellLinkResult 0 makes creating
         // the link fail.
         m.AddFile("C:\\PROD\\APP\\INSTALL\\TELEP.DEF",
                   "[IconGroups]\r\nName=\"G\"\r\nIcon1=\"A\"\r\nTitle1=\"A.EXE\"\r\n");
         m.shellLinkResult = 0;
       },
       "! Sikertelen írás: parancsikon "},
      {"uninstall entry: HKLM refuses the key",
       [](FakeMachine& m, Product& p) {
         LayCleanRepair(m, p);
         m.AddFile("C:\\PROD\\TERMAPP\\UnInstall.exe", "u");
         // Denied keys are given in capitals, the form in which the fake compares them.
         m.deniedKeys.insert("HKLM\\SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL");
       },
       "! Sikertelen írás: eltávolítási bejegyzés HKLM\\"},
      {"registration: the EXE server cannot be started",
       [](FakeMachine& m, Product& p) {
         p.installList = {"SRV.EXE,$(AppPath),$(ExeSelfRegister),,3,2.0.0.0,A"};
         m.AddVersionedFile(kInst + "SRV.EXE", 2, 0, 0, 0, "srv");
         // Starting the server for /REGSERVER fails, so the registration write never happens.
         m.startFails = true;
       },
       "! Sikertelen írás: C:\\PROD\\SRV.EXE /REGSERVER"},
      {"copy: a file without version whose folder takes no new file",
       [](FakeMachine& m, Product& p) {
         p.installList = {"PLAIN.DAT,$(AppPath)\\LIB\\,,,3,1.0.0.0,A"};
         m.AddFile(kInst + "PLAIN.DAT", "longer content");
         m.AddFile("C:\\PROD\\LIB\\PLAIN.DAT", "short");
         // A file without version, with different content than its installed copy, in a folder
         // that refuses new files, so the copy has nowhere to go.
         m.RefuseNewFilesIn("C:\\PROD\\LIB");
       },
       "! Sikertelen írás: C:\\PROD\\LIB\\PLAIN.DAT"},
  };
  // Each case runs twice, on separate machines: arrange is called again so its lambdas capture the
  // second machine, not the first.
  for (const Unwritable& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine m;
    m.AddFolder("C:\\PROD\\APP\\install");
    Product p;
    c.arrange(m, p);
    LayProduct(m, p);
    Outcome o = RunProgram(m, "/ORDOVAN-UNATTENDED R");
    EXPECT_EQ(o.code, 1603);
    ExpectNothingShown(m);
    EXPECT_TRUE(LoggedStarting(o, Cp1250(c.failedWrite))) << c.failedWrite;
    // The exit-status line is always the last, after the failure line.
    EXPECT_EQ(o.log.back(), Cp1250("Kilépési kód: 1603"));
    // The same machine, run interactively, keeps its code and its log.
    FakeMachine i;
    i.AddFolder("C:\\PROD\\APP\\install");
    Product q;
    c.arrange(i, q);
    LayProduct(i, q);
    i.pressRestartButton = false;
    Outcome interactive = RunProgram(i, "R");
    // The interactive run only needs a status other than 1603 and no failed-write line; its own
    // status is not fixed here.
    EXPECT_NE(interactive.code, 1603);
    EXPECT_FALSE(LoggedStarting(interactive, Cp1250("! Sikertelen írás")));
  }
}

TEST(UnattendedFailedWrites, AMissingRightUnattendedIsAFailureNotARequest) {
  // Vista and later, a limited token: no one is asked, and what the rights
  // would have written stays undone.
  FakeMachine m;
  m.AddFolder("C:\\PROD\\APP\\install");
  Product p;
  LayCleanRepair(m, p);
  LayProduct(m, p);
  m.SetOs(2, 10, 0);
  m.limitedToken = true;
  // Writes below these folders need rights the limited token lacks.
  m.adminOnlyFolders = {"C:\\WINDOWS", "C:\\Program Files"};
  Outcome o = RunProgram(m, "/ORDOVAN-UNATTENDED R");
  EXPECT_EQ(o.code, 1603);
  EXPECT_TRUE(m.elevationRequests.empty());
  // The marker folder was refused for want of rights, and so the list.
  EXPECT_TRUE(LoggedStarting(o, Cp1250("! Sikertelen írás: " + kVelkor + "\\TERMAPP.lst (hibakód: ")));
  // The counter line that reads 0 after a clean run reads 1 here.
  EXPECT_TRUE(Logged(o, Cp1250("Másolási hibák                : 1")));
}

// ---- the log

struct LogCase {
  const char* name;
  std::function<void(FakeMachine&, Product&)> arrange;
  // reason is compared as a prefix of the first line in the fallback log.
  const char* reason;  // the first line of the log in the temporary folder, UTF-8
};

TEST(UnattendedLog, ALogThatCannotBeWrittenEndsWith1622AndGoesToTheTemporaryFolder) {
  const LogCase cases[] = {
      {"ordlog.DBG is a folder",
       [](FakeMachine& m, Product&) { m.AddFolder("C:\\PROD\\APP\\install\\ordlog.DBG"); },
       "! A futási napló nem írható: C:\\PROD\\APP\\install\\ordlog.DBG (hibakód: 5, "
       "hozzáférés megtagadva)"},
      {"ordlog.DBG is read-only",
       [](FakeMachine& m, Product&) {
         // AddFile returns the new file, so its attributes can be set in the same statement.
         m.AddFile("C:\\PROD\\APP\\install\\ordlog.DBG", "").Attributes = kAttrReadOnly;
       },
       "! A futási napló nem írható: C:\\PROD\\APP\\install\\ordlog.DBG"},
      {"no install folder (and so no list)",
       [](FakeMachine& m, Product&) {
         const std::string install = "C:\\PROD\\APP\\INSTALL";
         // erase returns the next iterator, so the loop advances either way; the trailing
         // backslash keeps the prefix to files inside the folder, and the key is upper-cased as
         // the fake stores it.
         for (auto it = m.files.begin(); it != m.files.end();)
           it = it->first.rfind(install + "\\", 0) == 0 ? m.files.erase(it) : std::next(it);
         m.folders.erase(install);
       },
       "! A futási napló nem írható: C:\\PROD\\APP\\install\\ordlog.DBG (hibakód: 3, "
       "nincs ilyen könyvtár vagy fájl)"},
  };
  for (const LogCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine m;
    Product p;
    p.installList = {"NEW.DLL,$(WinSysPath),,,3,2.0.0.0,A"};
    m.AddFolder("C:\\PROD\\APP\\install");
    m.AddVersionedFile(kInst + "NEW.DLL", 2, 0, 0, 0, "new");
    // The temporary folder is where the log goes when its own file cannot be written.
    m.AddFolder("C:\\WINDOWS\\TEMP");
    LayProduct(m, p);
    // The comma operator runs arrange first, then records whether the install folder still exists,
    // for the check that the run did not recreate it.
    const bool installThere = (c.arrange(m, p), m.HasFolder("C:\\PROD\\APP\\INSTALL"));
    Outcome o = RunProgram(m, "/ORDOVAN-UNATTENDED R");
    EXPECT_EQ(o.code, 1622);
    ExpectNothingShown(m);
    // Nothing was made for the log's sake.
    EXPECT_EQ(m.HasFolder("C:\\PROD\\APP\\INSTALL"), installThere);
    const std::string temp = "C:\\WINDOWS\\TEMP\\ordlog.DBG";
    // The trace must begin with the failed log path and end with the temporary log's path.
    EXPECT_TRUE(std::any_of(m.debugTraces.begin(), m.debugTraces.end(), [&](const std::string& t) {
      return t.rfind("ORDOVAN: run log cannot be written: C:\\PROD\\APP\\install\\ordlog.DBG", 0) == 0 &&
             t.size() > temp.size() && t.compare(t.size() - temp.size(), temp.size(), temp) == 0;
    }));
    ASSERT_TRUE(m.HasFile(temp));
    const std::vector<std::string> lines = ReaderLines(m.Content(temp));
    ASSERT_GE(lines.size(), 3u);
    // Each line is compared from its 23rd character on: the first holds the reason, the second the
    // separator, the last the exit status.
    EXPECT_EQ(lines[0].substr(22).rfind(Cp1250(c.reason), 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].substr(22), "============================");
    EXPECT_EQ(lines.back().substr(22), Cp1250("Kilépési kód: 1622"));
  }
}

TEST(UnattendedLog, WithoutItsLogTheRunChangesWhatItWouldHaveChangedWithOne) {
  // logFolder true puts a folder where the log file goes, so the run has no log there.
  auto run = [](bool logFolder) {
    FakeMachine m;
    m.AddFolder("C:\\PROD\\APP\\install");
    m.AddFolder("C:\\WINDOWS\\TEMP");
    Product p;
    LayCleanRepair(m, p);
    LayProduct(m, p);
    if (logFolder) m.AddFolder("C:\\PROD\\APP\\install\\ordlog.DBG");
    RunProgram(m, "/ORDOVAN-UNATTENDED R");
    // Everything but the logs themselves.
    std::map<std::string, std::string> files;
    // Paths containing "ORDLOG.DBG" are left out, covering both the install log and the temporary
    // one.
    for (const auto& [path, file] : m.files)
      if (path.find("ORDLOG.DBG") == std::string::npos) files[path] = file.Content;
    return files;
  };
  const auto withLog = run(false);
  const auto withoutLog = run(true);
  EXPECT_EQ(withoutLog, withLog);
  // Also proves that the repair happened in both runs, so the equality is not between two
  // untouched machines.
  EXPECT_EQ(withLog.at("C:\\WINDOWS\\SYSTEM32\\NEW.DLL"), "new");
}

TEST(UnattendedLog, InteractiveRunsLoseTheLineAsBefore) {
  FakeMachine m;
  m.AddFolder("C:\\PROD\\APP\\install\\ordlog.DBG");
  m.AddFolder("C:\\WINDOWS\\TEMP");
  Product p;
  LayCleanRepair(m, p);
  LayProduct(m, p);
  m.pressRestartButton = false;
  // Interactive, with the log file blocked: no 1622, no trace about the run log, and no fallback
  // file in the temporary folder.
  Outcome o = RunProgram(m, "V R");
  EXPECT_NE(o.code, 1622);
  EXPECT_TRUE(m.debugTraces.empty() ||
              std::none_of(m.debugTraces.begin(), m.debugTraces.end(), [](const std::string& t) {
                return t.find("run log") != std::string::npos;
              }));
  EXPECT_FALSE(m.HasFile("C:\\WINDOWS\\TEMP\\ordlog.DBG"));
}

// ---- no window where no one sees it

TEST(Unattended, AHiddenWindowStationIsUnattendedWhateverTheAccount) {
  struct Station {
    const char* name;
    bool hidden;
    bool systemService;
    TokenKind token;
    bool unattended;
  };
  // Only the visible station with no service stays interactive; a hidden station is unattended
  // under any token.
  const Station cases[] = {
      {"visible, an administrator", false, false, TokenKind::Full, false},
      {"hidden, an administrator's scheduled task", true, false, TokenKind::Full, true},
      {"hidden, a standard account's task", true, false, TokenKind::Standard, true},
      {"hidden, a service account", true, false, TokenKind::Elevated, true},
      {"the system in session 0, visible station", false, true, TokenKind::Full, true},
  };
  for (const Station& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine m;
    m.AddFolder("C:\\PROD\\APP\\install");
    Product p;
    p.installList = {"GONE.DLL,$(WinSysPath),,,3,1.0.0.0,A"};
    LayProduct(m, p);
    m.AddVersionedFile(kSys + "GONE.DLL", 1, 0, 0, 0, "old");
    m.SetOs(2, 10, 0);
    m.tokenKind = c.token;
    m.hiddenWindowStation = c.hidden;
    m.systemService = c.systemService;
    // Plain V without the switch, so being unattended comes from the station or the service alone.
    Outcome o = RunProgram(m, "V");
    if (c.unattended) {
      EXPECT_EQ(o.code, 1603);
      ExpectNothingShown(m);
      EXPECT_TRUE(Logged(o, Cp1250("Kilépési kód: 1603")));
    } else {
      EXPECT_TRUE(m.checkWindowShown);
      // An interactive run shows the check window and logs no exit-status line.
      EXPECT_FALSE(LoggedStarting(o, Cp1250("Kilépési kód")));
    }
  }
}

}  // namespace
}  // namespace ordovan::test
