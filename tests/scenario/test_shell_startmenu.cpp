// The start-menu group from TELEP.DEF: the rebuild of the preparation and
// the refresh at the finish, on the in-memory machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/SpecialFolders.h"
#include "shell/StartMenu.h"
#include "sim/FakeMachine.h"
#include "startup/Preparation.h"
#include "startup/Session.h"

namespace ordovan {
namespace {

using sim::Cp1250;
using sim::FakeMachine;

// All-users Programs and Desktop folders, as the fake's registry reports them on a non-9x family.
const std::string kPrograms = "C:\\Documents and Settings\\All Users\\Start Menu\\Programs";
const std::string kDesktop = "C:\\Documents and Settings\\All Users\\Desktop";
const std::string kUserDesktop = "C:\\WINDOWS\\Desktop";
// The group definition read by the rebuild; it sits in the INSTALL folder, beside the INSTALL copy
// of KOZPONT.DEF.
const std::string kTelep = "C:\\PROD\\APP\\INSTALL\\TELEP.DEF";
// Log file whose lines the tests compare; Verbose must be set for lines to be written here.
const std::string kLog = "C:\\PROD\\APP\\install\\ordlog.DBG";

// Joins the lines with CRLF, including after the last line.
std::string FileOf(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

struct Machine {
  FakeMachine m;
  Platform p = m.platform();
  Session run{p};
  Machine() {
    run.state.Verbose = true;  // so the log lines reach the file
    m.AddFolder(kPrograms);
    m.AddFolder(kDesktop);
    m.AddFolder(kUserDesktop);
    m.AddFolder(m.programsFolderPrivate);
    // the INSTALL copy names the folders; the program folder's copy differs
    m.AddFile("C:\\PROD\\APP\\INSTALL\\KOZPONT.DEF", FileOf({"1;2;3;4;5;6;7;8;9;Termek;11;ORD;13;"
                                                             "14;15;16;17;18;19;APPI;KOZI;"}));
    m.AddFile("C:\\PROD\\APP\\KOZPONT.DEF", FileOf({"1;2;3;4;5;6;7;8;9;Termek;11;ORD;13;14;15;"
                                                    "16;17;18;19;APPF;KOZF;"}));
    // The run as the preparation leaves it.
    run.Prepare([this](RunSetup& s) {
      TakeDefinitionFields(s, m.Content("C:\\PROD\\APP\\KOZPONT.DEF"));
      FindFolders(s, run);
    });
  }
  // The log's texts without their time stamps.
  std::vector<std::string> Log() const {
    std::vector<std::string> out;
    const std::string c = m.Content(kLog);
    size_t at = 0;
    while (at < c.size()) {
      size_t e = c.find("\r\n", at);
      if (e == std::string::npos) e = c.size();
      const std::string line = c.substr(at, e - at);
      out.push_back(line.size() >= 22 ? line.substr(22) : line);
      at = e + 2;
    }
    return out;
  }
};

// The seven log lines of one entry: six fields, then the desktop-copy line, whose text is empty
// when no copy is made.
std::vector<std::string> EntryLog(const std::string& name, const std::string& icon,
                                  const std::string& title, bool link, const std::string& slink,
                                  const std::string& args, const std::string& desktop) {
  return {Cp1250("Start menű - sStrName=") + name,
          "           - sStrIcon=" + icon,
          "           - sStrTitle=" + title,
          std::string("           - bStrLink=") + (link ? "True" : "False"),
          "           - sStrLink=" + slink,
          "           - sArguments=" + args,
          Cp1250("Parancs ikon másolása az asztalra: ") + desktop};
}

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const std::string kGroup = Cp1250("Ordovan Termék");
// Entry 1 has no Link key, so it gets no desktop copy; entry 2's empty "Link2=" still asks for a
// copy, named after its icon.
const std::string kTwoEntries = FileOf({
    "; start-menu group of the product",
    "[IconGroups]",
    "Name=\"" + kGroup + "\"",
    "Icon1=\"Indító\"",
    "Title1=\"ORDOVAN.EXE\"",
    "Argument1=\"/T $(AppPath)\\ADAT\"",
    "Icon2=\"Kézikönyv\"",
    "Title2=\"DOC\\KEZI.PDF\"",
    "Link2=",
});

TEST(ShellRebuildStartMenu, CreatesTheGroupAndTheDesktopCopy) {
  Machine x;
  x.m.AddFile(kTelep, kTwoEntries);
  RebuildStartMenu(x.run);

  ASSERT_EQ(x.m.shellLinkCalls.size(), 2u);
  const auto& a = x.m.shellLinkCalls[0];
  EXPECT_EQ(a.Group, kGroup);
  EXPECT_EQ(a.Name, "Indító");
  EXPECT_EQ(a.Target, "C:\\PROD\\APP\\ORDOVAN.EXE");
  // $(AppPath) expands to BaseFolder plus field 20 of the INSTALL copy: "C:\PROD" + "\APPI" +
  // "\ADAT".
  EXPECT_EQ(a.Arguments, "/T C:\\PROD\\APPI\\ADAT");  // field 20 of the INSTALL copy
  EXPECT_FALSE(a.Private);
  EXPECT_EQ(a.Parent, "$(Programs)");
  // Targets are the title resolved against C:\PROD\APP, so the relative "DOC\KEZI.PDF" becomes a
  // full path.
  EXPECT_EQ(x.m.shellLinkCalls[1].Target, "C:\\PROD\\APP\\DOC\\KEZI.PDF");

  EXPECT_TRUE(x.m.HasFile(kPrograms + "\\" + kGroup + "\\Indító.lnk"));
  EXPECT_TRUE(x.m.HasFile(kPrograms + "\\" + kGroup + "\\Kézikönyv.lnk"));
  EXPECT_FALSE(x.m.HasFile(kDesktop + "\\Indító.lnk"));
  ASSERT_TRUE(x.m.HasFile(kDesktop + "\\Kézikönyv.lnk"));
  // The fake's shortcut map is keyed by the upper-cased path, so lookups pass through sim::Upper.
  EXPECT_EQ(x.m.shortcuts[sim::Upper(kDesktop + "\\Kézikönyv.lnk")].Target,
            "C:\\PROD\\APP\\DOC\\KEZI.PDF");

  // No log line of the field reader: the INSTALL copy is read directly.
  EXPECT_EQ(x.Log(), Concat({{Cp1250("Start menű újraépítése.")},
                             EntryLog(kGroup, "Indító", "ORDOVAN.EXE", false, "",
                                      "/T C:\\PROD\\APPI\\ADAT", ""),
                             EntryLog(kGroup, "Kézikönyv", "DOC\\KEZI.PDF", true, "", "",
                                      kDesktop)}));
}

TEST(ShellRebuildStartMenu, ALinkValueNamesTheDesktopCopy) {
  Machine x;
  x.m.AddFile(kTelep, FileOf({"[IconGroups]", "Name=\"G\"", "Icon1=\"A\"", "Title1=\"A.EXE\"",
                              "Link1=\"Asztali A\"", "[GeneralIni]", "X=1"}));
  RebuildStartMenu(x.run);
  EXPECT_TRUE(x.m.HasFile(kPrograms + "\\G\\A.lnk"));
  EXPECT_TRUE(x.m.HasFile(kDesktop + "\\Asztali A.lnk"));
  EXPECT_FALSE(x.m.HasFile(kDesktop + "\\A.lnk"));
}

TEST(ShellRebuildStartMenu, ExistingShortcutsAreOverwrittenOthersStay) {
  Machine x;
  x.m.AddFile(kTelep, kTwoEntries);
  x.m.AddFile(kDesktop + "\\Kézikönyv.lnk", "old");
  x.m.AddFile(kPrograms + "\\" + kGroup + "\\Régi.lnk", "old");
  RebuildStartMenu(x.run);
  // An existing desktop link is overwritten with the new target, and Régi.lnk, which is not in
  // TELEP.DEF, is left in the group.
  EXPECT_EQ(x.m.Content(kDesktop + "\\Kézikönyv.lnk"), "LNK:C:\\PROD\\APP\\DOC\\KEZI.PDF");
  EXPECT_TRUE(x.m.HasFile(kPrograms + "\\" + kGroup + "\\Régi.lnk"));
}

TEST(ShellRebuildStartMenu, Windows98UsesThePerUserFolders) {
  Machine x;
  x.m.SetOs(1, 4, 10);
  x.m.AddFile(kTelep, kTwoEntries);
  RebuildStartMenu(x.run);
  ASSERT_EQ(x.m.shellLinkCalls.size(), 2u);
  // On Windows 9x the link calls ask for the private Programs folder, and the desktop copy goes to
  // the per-user desktop.
  EXPECT_TRUE(x.m.shellLinkCalls[0].Private);
  EXPECT_TRUE(x.m.HasFile(x.m.programsFolderPrivate + "\\" + kGroup + "\\Indító.lnk"));
  EXPECT_TRUE(x.m.HasFile(kUserDesktop + "\\Kézikönyv.lnk"));
  EXPECT_FALSE(x.m.HasFile(kDesktop + "\\Kézikönyv.lnk"));
}

TEST(ShellRebuildStartMenu, InvalidGroupNameIsShownThenUsed) {
  Machine x;
  x.m.AddFile(kTelep, FileOf({"[IconGroups]", "Name=\"Prod v1.0\"", "Icon1=\"A\"",
                              "Title1=\"A.EXE\"", "Argument1=\"-x\"", "Link1="}));
  RebuildStartMenu(x.run);
  ASSERT_EQ(x.m.messageBoxes.size(), 1u);
  // The box lists the same six fields as the log, separated by bare CR characters; after the box
  // is closed, the name is used unchanged for the group folder.
  EXPECT_EQ(x.m.messageBoxes[0].Text,
            " sStrName=Prod v1.0\r sStrIcon=A\r sStrTitle=A.EXE\r bStrLink=True\r"
            " sStrLink=\r sArguments=-x");
  EXPECT_EQ(x.m.messageBoxes[0].Caption, "ORDOVAN");
  EXPECT_EQ(x.m.messageBoxes[0].Flags, kMbOk);
  EXPECT_TRUE(x.m.HasFile(kPrograms + "\\Prod v1.0\\A.lnk"));
  EXPECT_TRUE(x.m.HasFile(kDesktop + "\\A.lnk"));
}

TEST(ShellRebuildStartMenu, IncompleteEntriesAreLoggedAndSkipped) {
  Machine x;
  // Entry 1 comes before any Name, entry 2 lacks a title and entry 3 has an empty icon, so each is
  // logged and skipped with no message box.
  x.m.AddFile(kTelep, FileOf({"[IconGroups]", "Icon1=\"A\"", "Title1=\"A.EXE\"",  // no name yet
                              "Icon2=\"B\"", "Name=\"G\"",                        // no title
                              "Icon3=\"\"", "Title3=\"C.EXE\"",                  // no icon
                              "Icon4=\"D\"", "Title4=\"D.EXE\""}));
  RebuildStartMenu(x.run);
  ASSERT_EQ(x.m.shellLinkCalls.size(), 1u);
  EXPECT_EQ(x.m.shellLinkCalls[0].Name, "D");
  EXPECT_TRUE(x.m.messageBoxes.empty());
  // every entry gives its six lines; only the created one its desktop line
  EXPECT_EQ(x.Log().size(), 1u + 6 + 6 + 6 + 7);
}

TEST(ShellRebuildStartMenu, WithoutTelepDefOnlyTheLogLine) {
  for (bool hidden : {false, true}) {
    Machine x;
    // A hidden TELEP.DEF counts as absent, so only the header line is logged.
    if (hidden) x.m.AddFile(kTelep, kTwoEntries).Attributes = kAttrHidden;
    RebuildStartMenu(x.run);
    EXPECT_TRUE(x.m.shellLinkCalls.empty()) << hidden;
    EXPECT_EQ(x.Log(), std::vector<std::string>{Cp1250("Start menű újraépítése.")}) << hidden;
  }
}

TEST(ShellRebuildStartMenu, AnUnreadableDesktopEndsTheReadingAtThatEntry) {
  Machine x;
  // The binary Common DeskTop value makes the desktop folder unreadable.
  x.m.SetReg(kHkeyLocalMachine, ShellFoldersKey, "Common DeskTop", "", kRegBinary);
  x.m.AddFile(kTelep, FileOf({"[IconGroups]", "Name=\"G\"", "Icon1=\"A\"", "Title1=\"A.EXE\"",
                              "Icon2=\"B\"", "Title2=\"B.EXE\"", "Link2=", "Icon3=\"C\"",
                              "Title3=\"C.EXE\""}));
  // A is linked, and B is linked before its desktop copy fails on the unreadable folder; the
  // failure stops the reading, so C is never created, and it is caught inside RebuildStartMenu.
  RebuildStartMenu(x.run);  // nothing escapes
  ASSERT_EQ(x.m.shellLinkCalls.size(), 2u);
  EXPECT_TRUE(x.m.HasFile(kPrograms + "\\G\\A.lnk"));
  EXPECT_TRUE(x.m.HasFile(kPrograms + "\\G\\B.lnk"));
  EXPECT_FALSE(x.m.HasFile(kPrograms + "\\G\\C.lnk"));
}

TEST(ShellRebuildStartMenu, AFailedLinkStillTriesTheCopyAndGoesOn) {
  Machine x;
  // A result of 0 makes every link call fail; both entries are still attempted, and the desktop
  // line is still logged even though no copy file appears.
  x.m.shellLinkResult = 0;
  x.m.AddFile(kTelep, kTwoEntries);
  RebuildStartMenu(x.run);
  EXPECT_EQ(x.m.shellLinkCalls.size(), 2u);
  EXPECT_FALSE(x.m.HasFile(kDesktop + "\\Kézikönyv.lnk"));
  EXPECT_EQ(x.Log().back(), Cp1250("Parancs ikon másolása az asztalra: ") + kDesktop);
}

// ---- the refresh at the finish

const std::string kOldTarget = "C:\\PROD\\Install\\Ordovan\\Start.exe";

// A desktop link into PROD\Install\Ordovan, which the final desktop fix should move up one level.
void AddOldDesktopShortcut(FakeMachine& m) {
  ShortcutInfo info;
  info.LinkFile = kDesktop + "\\Régi.lnk";
  info.Target = kOldTarget;
  info.WorkingDir = "C:\\PROD\\INSTALL";
  ASSERT_TRUE(m.WriteShortcut(info));
}

// Ignores whether the read succeeded; for a missing link the target is whatever a default
// ShortcutInfo holds.
std::string TargetOf(FakeMachine& m, const std::string& link) {
  ShortcutInfo info;
  m.ReadShortcut(link, info);
  return info.Target;
}

// No TELEP.DEF exists in the program folder, so neither the group nor the desktop is touched,
// although the folder fields are read again.
TEST(ShellRefreshShortcutsAtFinish, WithoutTheGateNothingHappens) {
  Machine x;
  x.m.AddFile(kTelep, kTwoEntries);
  AddOldDesktopShortcut(x.m);
  RefreshShortcutsAtFinish(x.run);
  EXPECT_TRUE(x.m.shellLinkCalls.empty());
  EXPECT_EQ(TargetOf(x.m, kDesktop + "\\Régi.lnk"), kOldTarget);
  // the folders were fetched all the same
  EXPECT_EQ(x.run.setup.AppFolderName, "APPF");
  EXPECT_EQ(x.run.setup.SharedFolderName, "KOZF");
  EXPECT_EQ(x.run.setup.WindowsFolder, "C:\\WINDOWS\\");
  EXPECT_EQ(x.run.setup.SystemFolder, "C:\\WINDOWS\\system32\\");
  EXPECT_EQ(x.run.setup.BaseFolder, "C:\\PROD");
}

TEST(ShellRefreshShortcutsAtFinish, RebuildsWithoutDesktopCopiesThenFixesTheDesktop) {
  Machine x;
  x.m.AddFile(kTelep, kTwoEntries);
  // The program folder's TELEP.DEF only has to exist; it is empty, and the entries still come from
  // the INSTALL copy.
  x.m.AddFile("C:\\PROD\\APP\\TELEP.DEF", "");
  AddOldDesktopShortcut(x.m);
  RefreshShortcutsAtFinish(x.run);

  ASSERT_EQ(x.m.shellLinkCalls.size(), 2u);
  // The refresh reads the program folder's KOZPONT.DEF, so $(AppPath) resolves to APPF, not APPI
  // as in the rebuild.
  EXPECT_EQ(x.m.shellLinkCalls[0].Arguments, "/T C:\\PROD\\APPF\\ADAT");  // program folder's copy
  EXPECT_FALSE(x.m.HasFile(kDesktop + "\\Kézikönyv.lnk"));
  EXPECT_EQ(TargetOf(x.m, kDesktop + "\\Régi.lnk"), "C:\\PROD\\Ordovan\\Start.exe");
  // The log starts with the two field-reader lines instead of the rebuild header, and every entry
  // logs bStrLink=False with no desktop path.
  EXPECT_EQ(x.Log(), Concat({{Cp1250("KOZPONT.DEF futtatandó = APPF"),
                              Cp1250("KOZPONT.DEF futtatandó = KOZF")},
                             EntryLog(kGroup, "Indító", "ORDOVAN.EXE", false, "",
                                      "/T C:\\PROD\\APPF\\ADAT", ""),
                             EntryLog(kGroup, "Kézikönyv", "DOC\\KEZI.PDF", false, "", "", "")}));
}

// Both the missing INSTALL\TELEP.DEF and an unreadable Programs folder prevent any link call, but
// the desktop fix still runs afterwards.
TEST(ShellRefreshShortcutsAtFinish, DesktopIsFixedWhenTheGroupCannotBeMade) {
  const struct {
    const char* name;
    bool installTelep;
    bool programsReadable;
  } cases[] = {{"no INSTALL\\TELEP.DEF", false, true},
               {"Programs folder unreadable", true, false}};
  for (const auto& c : cases) {
    Machine x;
    if (c.installTelep) x.m.AddFile(kTelep, kTwoEntries);
    if (!c.programsReadable)
      x.m.SetReg(kHkeyLocalMachine, ShellFoldersKey, "Common Programs", "", kRegBinary);
    x.m.AddFile("C:\\PROD\\APP\\TELEP.DEF", "");
    AddOldDesktopShortcut(x.m);
    RefreshShortcutsAtFinish(x.run);
    EXPECT_TRUE(x.m.shellLinkCalls.empty()) << c.name;
    EXPECT_EQ(TargetOf(x.m, kDesktop + "\\Régi.lnk"), "C:\\PROD\\Ordovan\\Start.exe") << c.name;
  }
}

TEST(ShellRefreshShortcutsAtFinish, AnUnreadableDesktopDoesNotEscape) {
  Machine x;
  x.m.SetReg(kHkeyLocalMachine, ShellFoldersKey, "Common DeskTop", "", kRegBinary);
  x.m.AddFile(kTelep, kTwoEntries);
  x.m.AddFile("C:\\PROD\\APP\\TELEP.DEF", "");
  // The refresh makes no desktop copies, so both links are made; the ShellFolderError from the
  // later desktop fix is caught inside RefreshShortcutsAtFinish.
  EXPECT_NO_THROW(RefreshShortcutsAtFinish(x.run));
  EXPECT_EQ(x.m.shellLinkCalls.size(), 2u);
}

}  // namespace
}  // namespace ordovan
