// The product's start-menu group and desktop copies, read
// from the [IconGroups] section of INSTALL\TELEP.DEF.
#include "core/CentralDefinition.h"
#include "core/Macros.h"
#include "core/Paths.h"
#include "core/Run.h"
#include "core/RunLog.h"
#include "core/Text.h"
#include "core/Texts.h"
#include "shell/DesktopShortcuts.h"
#include "shell/SpecialFolders.h"
#include "shell/StartMenu.h"

namespace ordovan {

namespace {

constexpr size_t kMaxValueLength = 1024;

bool Contains(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

// A key counts wherever it stands in the line, but its value is taken from
// the position right after the key's length, so only a key at the start of
// the line yields its true value. key ends in "="; quote asks for a double
// quote right after it.
bool MatchKey(const std::string& line, const std::string& key, bool quote,
              std::string& value) {
  if (!Contains(line, quote ? key + "\"" : key)) return false;
  value = line.size() > key.size() ? line.substr(key.size(), kMaxValueLength) : "";
  return true;
}

// The folders as the preparation found them.
IconMacroValues FoldersOf(const RunSetup& setup) {
  IconMacroValues v;
  v.WindowsFolder = setup.WindowsFolder;
  v.SystemFolder = setup.SystemFolder;
  v.BaseFolder = setup.BaseFolder;
  return v;
}

const char* TrueFalse(bool b) { return b ? "True" : "False"; }

}  // namespace

std::string ExpandIconValue(const IconMacroValues& values, const std::string& text) {
  std::string s = text;
  if (!s.empty() && s.front() == '"') s.erase(0, 1);
  if (!s.empty() && s.back() == '"') s.pop_back();

  // Every value ends in "\" because a macro takes the character after it
  // along: "$(AppPath)\X.EXE" must give <base>\<app>\X.EXE, not
  // <base>\<app>X.EXE. A macro that ends the text loses that "\" below.
  s = ExpandMacros(
      s, {{"$(WinSysPathSysFile)", values.SystemFolder},
          {"$(WinSysPath)", values.SystemFolder},
          {"$(WinPath)", values.WindowsFolder},
          {"$(AppPath)", values.BaseFolder + "\\" + values.AppFolderName + "\\"},
          {"$(BasePath)", values.BaseFolder + "\\"},
          {"$(Shared)", values.BaseFolder + "\\" + values.SharedFolderName + "\\"}});

  if (!s.empty() && s.back() == '\\') s.pop_back();
  return s;
}

bool IsValidGroupName(const std::string& name) {
  return name.find_first_of(":\\.~<>") == std::string::npos;
}

bool ScanIconGroups(LineReader& reader, const IconMacroValues& values, bool desktopCopies,
                    const std::function<void(const IconGroupEntry&)>& onEntry,
                    const std::function<void(const IconLineNote&)>& onLine) {
  enum class Section { None, Icon, General };
  Section section = Section::None;
  int32_t i = 0;
  IconGroupEntry entry;

  std::string line;
  for (;;) {
    const ReadResult r = reader.ReadLine(line);
    if (r == ReadResult::End) break;
    if (r == ReadResult::Error) return false;
    line = Trim(line);

    bool sectionLine = false;
    if (Contains(line, "[IconGroups]")) {
      // A pending entry of an earlier icon section is dropped; the
      // arguments are not part of what a new section clears.
      entry.GroupName.clear();
      entry.ShortcutName.clear();
      entry.Target.clear();
      entry.DesktopCopy = false;
      entry.DesktopCopyName.clear();
      i = 1;
      section = Section::Icon;
      sectionLine = true;
    }
    if (Contains(line, "[GeneralIni]")) {
      // Closing the icon section completes its last entry, as the end of
      // the file does; otherwise a [GeneralIni] section after the icons
      // would silently lose the last shortcut.
      if (section == Section::Icon) onEntry(entry);
      section = Section::General;
      sectionLine = true;
    }
    if (sectionLine || section != Section::Icon) continue;

    std::string value;
    if (MatchKey(line, "Icon" + std::to_string(i + 1) + "=", true, value)) {
      onEntry(entry);
      entry.ShortcutName.clear();
      entry.Target.clear();
      entry.Arguments.clear();
      entry.DesktopCopy = false;
      entry.DesktopCopyName.clear();
      ++i;
    }
    const std::string n = std::to_string(i);
    if (MatchKey(line, "Name=", true, value)) entry.GroupName = ExpandIconValue(values, value);
    const bool namesEntry = MatchKey(line, "Icon" + n + "=", true, value);
    if (namesEntry) entry.ShortcutName = ExpandIconValue(values, value);
    if (MatchKey(line, "Title" + n + "=", true, value))
      entry.Target = ExpandIconValue(values, value);
    if (desktopCopies && MatchKey(line, "Link" + n + "=", false, value)) {
      entry.DesktopCopy = true;
      entry.DesktopCopyName = ExpandIconValue(values, value);
    }
    if (MatchKey(line, "Argument" + n + "=", true, value))
      entry.Arguments = ExpandIconValue(values, value);
    if (onLine) onLine({i, namesEntry});
  }
  if (section == Section::Icon) onEntry(entry);
  return true;
}

Ending ReadIconGroups(Run& run, const IconMacroValues& values, bool desktopCopies,
                      const MayWrite& mayWrite) {
  Ending ending;
  bool closed = false;
  const MayWrite gate = [&mayWrite, &closed] {
    closed = mayWrite && !mayWrite();
    return !closed;
  };
  try {
    auto reader = run.platform.files.OpenForReading(run.setup.Paths.InstallIconDefinition);
    if (!reader) return ending;
    // Once the run is over, or the gate closed, the rest of the section is
    // read but nothing more is made or logged.
    ScanIconGroups(*reader, values, desktopCopies, [&](const IconGroupEntry& entry) {
      if (!ending && !closed) ending = CreateIconItem(run, entry, gate);
    });
  } catch (const ShellFolderError& e) {
    // The reading ends here; the shortcuts made so far stay.
    TraceIgnored(run, std::string("start menu: ") + e.what());
  }
  return ending;
}

Ending CreateIconItem(Run& run, const IconGroupEntry& entry, const MayWrite& mayWrite) {
  WriteLog(run, run.Text(tx::StartMenuName) + entry.GroupName);
  WriteLog(run, run.Text(tx::StartMenuIcon) + entry.ShortcutName);
  WriteLog(run, run.Text(tx::StartMenuTitle) + entry.Target);
  WriteLog(run, run.Text(tx::StartMenuBLink) + TrueFalse(entry.DesktopCopy));
  WriteLog(run, run.Text(tx::StartMenuSLink) + entry.DesktopCopyName);
  WriteLog(run, run.Text(tx::StartMenuArgs) + entry.Arguments);

  if (!IsValidGroupName(entry.GroupName)) {
    // Shown for diagnosis only: the name is still used as it is.
    const std::string text = " sStrName=" + entry.GroupName + "\r" +
                              " sStrIcon=" + entry.ShortcutName + "\r" +
                              " sStrTitle=" + entry.Target + "\r" +
                              " bStrLink=" + TrueFalse(entry.DesktopCopy) + "\r" +
                              " sStrLink=" + entry.DesktopCopyName + "\r" +
                              " sArguments=" + entry.Arguments;
    run.platform.windows.MessageBox(text, run.Text(tx::ProgramTitle), kMbOk);
  }

  if (entry.GroupName.empty() || entry.ShortcutName.empty() || entry.Target.empty()) return std::nullopt;
  // Each shortcut passes the gate on its own: the box above lets the
  // repair lock go.
  if (mayWrite && !mayWrite()) return std::nullopt;

  IconGroupEntry item = entry;
  item.Target = JoinPath(run.setup.Paths.ProgramFolder, entry.Target);
  return CreateStartMenuShortcut(run, item);
}

Ending CreateStartMenuShortcut(Run& run, const IconGroupEntry& entry) {
  const std::string programs = GetShellFolder(run, ShellFolderKind::Programs);
  const std::string groupFolder = programs + "\\" + entry.GroupName;
  // Exists already, or no parent: the link call decides. The all-users
  // Programs folder of the NT family takes new groups from administrators only.
  if (const FileDone made = run.platform.files.CreateFolder(groupFolder); !made) {
    if (Ending ending = RightsFailureIfDenied(run, made.error)) return ending;
  }

  const int32_t result =
      run.platform.toolkit.CreateShellLink(entry.GroupName, entry.ShortcutName, entry.Target,
                                      entry.Arguments, IsWin9x(run), "$(Programs)", programs);

  const std::string link = groupFolder + "\\" + entry.ShortcutName + ".lnk";
  if (result == 0) ReportFailedWrite(run, run.Text(tx::ShortcutItem) + link, 0);

  std::string desktop;
  if (entry.DesktopCopy) {
    desktop = GetShellFolder(run, ShellFolderKind::Desktop);
    const std::string& copyName = entry.DesktopCopyName.empty() ? entry.ShortcutName : entry.DesktopCopyName;
    const std::string copy = desktop + "\\" + copyName + ".lnk";
    if (const FileDone copied = run.platform.files.CopyFile(link, copy, false); !copied) {
      const uint32_t error = copied.error;
      ReportFailedWrite(run, run.Text(tx::ShortcutItem) + copy, error);
      if (error == kErrorAccessDenied) {
        if (Ending ending = RightsFailure(run)) return ending;
      }
    }
  }
  WriteLog(run, run.Text(tx::DesktopCopy) + desktop);
  return std::nullopt;
}

Ending RebuildStartMenu(Run& run, const MayWrite& mayWrite) {
  WriteLog(run, run.Text(tx::StartMenuRebuild));

  // The INSTALL copy of the central definition, read without log lines.
  IconMacroValues values = FoldersOf(run.setup);
  const std::string content =
      run.platform.files.ReadAll(run.setup.Paths.InstallCentralDefinition).value_or("");
  values.AppFolderName = CentralFieldOf(content, CentralField::AppFolderName);
  values.SharedFolderName = CentralFieldOf(content, CentralField::SharedFolderName);

  if (!FileExists(run, run.setup.Paths.InstallIconDefinition)) return std::nullopt;
  return ReadIconGroups(run, values, true, mayWrite);
}

Ending RefreshShortcutsAtFinish(Run& run) {
  try {
    IconMacroValues values = FoldersOf(run.setup);
    values.AppFolderName = run.setup.AppFolderName;
    values.SharedFolderName = run.setup.SharedFolderName;
    LogCentralField(run, values.AppFolderName);
    LogCentralField(run, values.SharedFolderName);

    // The copy in the program folder switches the refresh on.
    if (!FileExists(run, run.setup.Paths.IconDefinition)) return std::nullopt;
    if (Ending ending = ReadIconGroups(run, values, false)) return ending;
    FixDesktopShortcuts(run);
  } catch (const ShellFolderError& e) {
    // The main program is started all the same.
    TraceIgnored(run, std::string("shortcut refresh: ") + e.what());
  }
  return std::nullopt;
}

}  // namespace ordovan
