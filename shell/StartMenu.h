// The product's start-menu group and desktop copies, read from the
// [IconGroups] section of INSTALL\TELEP.DEF.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/Run.h"
#include "platform/Ports.h"

namespace ordovan {

// The values that start-menu entries may refer to.
struct IconMacroValues {
  std::string WindowsFolder;     // trailing "\"
  std::string SystemFolder;      // trailing "\"
  std::string BaseFolder;        // no trailing "\"
  std::string AppFolderName;     // field 20
  std::string SharedFolderName;  // field 21
};

// The entry being collected from the icon section.
struct IconGroupEntry {
  std::string GroupName;
  std::string ShortcutName;
  std::string Target;
  std::string Arguments;
  bool DesktopCopy = false;
  std::string DesktopCopyName;
};

// Asked right before each shortcut is made, after any window on the way:
// false when the rebuild is to make nothing more (the run's writes stopped,
// or another run did this work meanwhile). Empty: every shortcut is made.
using MayWrite = std::function<bool()>;

// Each of these returns the end of the run when a shortcut that lacked the
// rights led to an elevated instance that did the run.
Ending RebuildStartMenu(Run& run, const MayWrite& mayWrite = {});
// Lets no ShellFolderError out: the finish goes on whatever the refresh met.
Ending RefreshShortcutsAtFinish(Run& run);

// What the reader made of one line of the icon section, for tools that
// explain a file: the number of the entry whose keys the line counted for,
// and whether its IconN key named that entry.
struct IconLineNote {
  int32_t Entry = 0;
  bool NamesEntry = false;
};

// The [IconGroups] reader over a stream of lines: every completed entry goes
// to onEntry, and every examined line of the icon section to onLine (when
// given). Stops at the end of the lines or at a read error (returns false
// then); an exception from onEntry passes through.
bool ScanIconGroups(LineReader& reader, const IconMacroValues& values, bool desktopCopies,
                    const std::function<void(const IconGroupEntry&)>& onEntry,
                    const std::function<void(const IconLineNote&)>& onLine = {});
// Reads <program folder>\INSTALL\TELEP.DEF and creates its entries. Any
// error ends the reading quietly; what was created stays.
[[nodiscard]] Ending ReadIconGroups(Run& run, const IconMacroValues& values, bool desktopCopies,
                                    const MayWrite& mayWrite = {});
std::string ExpandIconValue(const IconMacroValues& values, const std::string& text);
bool IsValidGroupName(const std::string& name);
[[nodiscard]] Ending CreateIconItem(Run& run, const IconGroupEntry& entry,
                                    const MayWrite& mayWrite = {});
// entry with Target already the absolute target path.
[[nodiscard]] Ending CreateStartMenuShortcut(Run& run, const IconGroupEntry& entry);

}  // namespace ordovan
