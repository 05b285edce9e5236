// Desktop shortcuts that point into INSTALL\ORDOVAN, on the in-memory machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/DesktopShortcuts.h"
#include "shell/SpecialFolders.h"
#include "sim/FakeMachine.h"
#include "startup/Session.h"

namespace ordovan {
namespace {

using sim::FakeMachine;

// The all-users desktop, scanned on every family except Windows 9x.
const std::string kDesktop = "C:\\Documents and Settings\\All Users\\Desktop";
// The per-user desktop, scanned only on Windows 9x.
const std::string kUserDesktop = "C:\\WINDOWS\\Desktop";
// Marker content: any real rewrite of the link file replaces these bytes, which is what Rewritten
// detects.
const char* const kUntouched = "untouched bytes";

struct Machine {
  FakeMachine m;
  Platform p = m.platform();
  Session run{p};
  // Both desktops exist on every machine, so a test can show that one of them is skipped.
  Machine() {
    m.AddFolder(kDesktop);
    m.AddFolder(kUserDesktop);
  }
  // A shortcut whose file bytes show whether it was written again.
  void Add(const std::string& folder, const std::string& name, const std::string& target,
           const std::string& workingDir, uint32_t attributes = kAttrArchive) {
    ShortcutInfo info;
    info.LinkFile = folder + "\\" + name;
    info.Target = target;
    info.WorkingDir = workingDir;
    info.Arguments = "/T 1";
    info.IconFile = "C:\\Prog\\Install\\Ordovan\\Start.exe";
    info.IconIndex = 2;
    info.ShowCmd = 7;
    ASSERT_TRUE(m.WriteShortcut(info));
    m.File(info.LinkFile)->Content = kUntouched;
    m.File(info.LinkFile)->Attributes = attributes;
  }
  ShortcutInfo Read(const std::string& link) {
    ShortcutInfo info;
    EXPECT_TRUE(m.ReadShortcut(link, info)) << link;
    return info;
  }
  // True once the file's bytes differ from the marker, whatever the new content is.
  bool Rewritten(const std::string& link) { return m.Content(link) != kUntouched; }
};

// In each row the INSTALL segment right before the ORDOVAN folder is removed from the target,
// whatever its case; "ORDOVANX" matches too, and a UNC target works the same way.
TEST(ShellFixDesktopShortcuts, TargetAndWorkingFolderMoveUp) {
  const struct {
    const char* target;
    const char* workingDir;
    const char* newTarget;
    const char* newWorkingDir;
  } cases[] = {
      {"C:\\Prog\\Install\\Ordovan\\Start.exe", "C:\\Prog\\INSTALL", "C:\\Prog\\Ordovan\\Start.exe",
       "C:\\Prog"},
      {"C:\\Prog\\INSTALL\\ORDOVAN\\Start.exe", "C:\\Work", "C:\\Prog\\ORDOVAN\\Start.exe",
       "C:\\Work"},
      {"c:\\prog\\install\\ordovan\\x.exe", "c:\\prog\\install", "c:\\prog\\ordovan\\x.exe",
       "c:\\prog"},
      {"D:\\INSTALL\\ORDOVANX\\A.EXE", "", "D:\\ORDOVANX\\A.EXE", ""},
      {"\\\\SRV\\Share\\Install\\Ordovan\\A.EXE", "C:\\INSTALL\\", "\\\\SRV\\Share\\Ordovan\\A.EXE",
       "C:\\INSTALL\\"},
      {"C:\\Prog\\Install\\Ordovan\\A.EXE", "INSTALL", "C:\\Prog\\Ordovan\\A.EXE", "INSTALL"},
  };
  for (const auto& c : cases) {
    Machine x;
    x.Add(kDesktop, "Start.lnk", c.target, c.workingDir);
    FixDesktopShortcuts(x.run);
    const std::string link = kDesktop + "\\Start.lnk";
    EXPECT_TRUE(x.Rewritten(link)) << c.target;
    const ShortcutInfo info = x.Read(link);
    EXPECT_EQ(info.Target, c.newTarget);
    EXPECT_EQ(info.WorkingDir, c.newWorkingDir) << c.target;
    // the rest is kept, the icon too, although it points into INSTALL\ORDOVAN
    EXPECT_EQ(info.Arguments, "/T 1");
    EXPECT_EQ(info.IconFile, "C:\\Prog\\Install\\Ordovan\\Start.exe");
    EXPECT_EQ(info.IconIndex, 2);
    EXPECT_EQ(info.ShowCmd, 7);
    // nothing left beside it
    EXPECT_EQ(x.m.List(kDesktop), std::vector<std::string>{"Start.lnk"}) << c.target;
  }
}

// Each of these must stay byte-for-byte the same: a target with no ORDOVAN after INSTALL, a hidden
// or system link, an unloadable .lnk, and a file without the .lnk extension.
TEST(ShellFixDesktopShortcuts, ShortcutsThatDoNotMatchAreLeftAlone) {
  Machine x;
  x.Add(kDesktop, "Other.lnk", "C:\\Prog\\INSTALL\\Other.exe", "C:\\Prog\\INSTALL");
  x.Add(kDesktop, "Hidden.lnk", "C:\\Prog\\Install\\Ordovan\\A.exe", "", kAttrHidden);
  x.Add(kDesktop, "System.lnk", "C:\\Prog\\Install\\Ordovan\\A.exe", "", kAttrSystem);
  x.m.AddFile(kDesktop + "\\Broken.lnk", kUntouched);  // not a loadable shortcut
  x.Add(kDesktop, "Start.exe", "C:\\Prog\\Install\\Ordovan\\A.exe", "");  // no .lnk
  FixDesktopShortcuts(x.run);
  for (const char* name : {"Other.lnk", "Hidden.lnk", "System.lnk", "Broken.lnk", "Start.exe"})
    EXPECT_FALSE(x.Rewritten(kDesktop + "\\" + name)) << name;
  // Five files remain, so skipping one also creates no file.
  EXPECT_EQ(x.m.List(kDesktop).size(), 5u);
}

// The fake's default OS is outside the 9x family, so the all-users desktop is fixed; after
// SetOs(1, 4, 10) only the per-user desktop is.
TEST(ShellFixDesktopShortcuts, OnlyTheFamilysDesktopIsScanned) {
  const std::string target = "C:\\Prog\\Install\\Ordovan\\Start.exe";
  for (bool win98 : {false, true}) {
    Machine x;
    if (win98) x.m.SetOs(1, 4, 10);
    x.Add(kDesktop, "A.lnk", target, "");
    x.Add(kUserDesktop, "U.lnk", target, "");
    FixDesktopShortcuts(x.run);
    EXPECT_EQ(x.Rewritten(kDesktop + "\\A.lnk"), !win98);
    EXPECT_EQ(x.Rewritten(kUserDesktop + "\\U.lnk"), win98);
  }
}

TEST(ShellFixDesktopShortcuts, AFailedSaveKeepsTheOldShortcut) {
  Machine x;
  x.Add(kDesktop, "Start.lnk", "C:\\Prog\\Install\\Ordovan\\Start.exe", "C:\\Prog\\INSTALL");
  // The save failure makes the rewrite fail; the original link, its target and the folder listing
  // all stay as they were.
  x.m.shortcutSaveFails = true;
  FixDesktopShortcuts(x.run);
  EXPECT_FALSE(x.Rewritten(kDesktop + "\\Start.lnk"));
  EXPECT_EQ(x.Read(kDesktop + "\\Start.lnk").Target, "C:\\Prog\\Install\\Ordovan\\Start.exe");
  EXPECT_EQ(x.m.List(kDesktop), std::vector<std::string>{"Start.lnk"});
}

TEST(ShellFixDesktopShortcuts, AFailedReplaceKeepsTheOldShortcutAndGoesOn) {
  Machine x;
  x.Add(kDesktop, "A.lnk", "C:\\Prog\\Install\\Ordovan\\A.exe", "");
  x.Add(kDesktop, "B.lnk", "C:\\Prog\\Install\\Ordovan\\B.exe", "");
  // A file marked InUse cannot be replaced, yet B is still processed afterwards, so one failure
  // does not stop the scan.
  x.m.File(kDesktop + "\\A.lnk")->InUse = true;  // cannot be replaced
  FixDesktopShortcuts(x.run);
  EXPECT_FALSE(x.Rewritten(kDesktop + "\\A.lnk"));
  EXPECT_EQ(x.Read(kDesktop + "\\B.lnk").Target, "C:\\Prog\\Ordovan\\B.exe");
  EXPECT_EQ(x.m.List(kDesktop).size(), 2u);  // no temporary file left
}

// After the first run the target no longer contains INSTALL\ORDOVAN, so the second run finds
// nothing to rewrite and leaves the marker in place.
TEST(ShellFixDesktopShortcuts, ASecondRunChangesNothing) {
  Machine x;
  x.Add(kDesktop, "Start.lnk", "C:\\Prog\\Install\\Ordovan\\Start.exe", "C:\\Prog\\INSTALL");
  FixDesktopShortcuts(x.run);
  x.m.File(kDesktop + "\\Start.lnk")->Content = kUntouched;
  FixDesktopShortcuts(x.run);
  EXPECT_FALSE(x.Rewritten(kDesktop + "\\Start.lnk"));
}

// The desktop path comes from GetShellFolder, whose ShellFolderError passes out of
// FixDesktopShortcuts uncaught.
TEST(ShellFixDesktopShortcuts, AnUnreadableDesktopIsTheCallersError) {
  Machine x;
  x.m.SetReg(kHkeyLocalMachine, ShellFoldersKey, "Common DeskTop", "", kRegBinary);
  EXPECT_THROW(FixDesktopShortcuts(x.run), ShellFolderError);
}

}  // namespace
}  // namespace ordovan
