// Shell integration: platform tests, registry readers, special folders,
// start-menu group, desktop shortcuts and the uninstall entry.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <variant>

#include "platform/Ports.h"

namespace ordovan {

class Run;

// ---- modSpecPath
// Each platform test asks Windows afresh; nothing is cached.
int32_t GetPlatformId(Run& run);
bool IsWin9x(Run& run);
bool IsWinNT(Run& run);
bool IsNT4OrLater(Run& run);
bool IsWin9xOrNT4Plus(Run& run);

bool OpenRegKey(Run& run, RegKey hParent, const std::string& sSubKey, RegKey& hKey);
bool RegCloseKeyChecked(Run& run, RegKey hKey);
// A REG_SZ value up to its first NUL; sValue is left alone on failure.
bool RegQueryStringValue(Run& run, RegKey hKey, const std::string& sName, std::string& sValue);
// "CommonFilesDir" with a trailing separator, or "".
std::string GetCommonFilesFolder(Run& run);

// A registry value as read: nothing, a text or a 32-bit integer.
using RegVariant = std::variant<std::monostate, std::string, int32_t>;
// Reads a REG_SZ (kept with its terminating NUL) or REG_DWORD value.
// Returns the registry's code, or -1 for any other kind (value untouched).
int32_t RegQueryValueVariant(Run& run, RegKey hKey, const std::string& sName, RegVariant& value);
// Opens (access 0x3F), reads, closes; the value as text less its last
// character. Throws ShellFolderError when nothing was read.
std::string RegReadValue(Run& run, RegKey hRoot, const std::string& sKeyPath,
                         const std::string& sName);

enum class ShellFolderKind { Programs, Desktop };

inline constexpr const char* ShellFoldersKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The error a failed registry read carries to its caller.
struct ShellFolderError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// The Programs folder or the Desktop, without trailing separator: per user
// on Windows 95/98/Me, all users otherwise. Throws ShellFolderError when the
// folder cannot be read.
std::string GetShellFolder(Run& run, ShellFolderKind kind);

// ---- modStartMenu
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
  std::string sStrName;
  std::string sStrIcon;
  std::string sStrTitle;
  std::string sArguments;
  bool bStrLink = false;
  std::string sStrLink;
};

void RebuildStartMenu(Run& run);
// Lets no ShellFolderError out: the finish goes on whatever the refresh met.
void RefreshShortcutsAtFinish(Run& run);

// What the reader made of one line of the icon section, for tools that
// explain a file: the number of the entry whose keys the line counted for,
// and whether its IconN key named that entry.
struct IconLineNote {
  int32_t nEntry = 0;
  bool bNamesEntry = false;
};

// The [IconGroups] reader over a stream of lines: every completed entry goes
// to onEntry, and every examined line of the icon section to onLine (when
// given). Stops at the end of the lines or at a read error (returns false
// then); an exception from onEntry passes through.
bool ScanIconGroups(LineReader& reader, const IconMacroValues& values, bool bDesktopCopies,
                    const std::function<void(const IconGroupEntry&)>& onEntry,
                    const std::function<void(const IconLineNote&)>& onLine = {});
// Reads <program folder>\INSTALL\TELEP.DEF and creates its entries. Any
// error ends the reading quietly; what was created stays.
void ReadIconGroups(Run& run, const IconMacroValues& values, bool bDesktopCopies);
std::string ExpandIconValue(const IconMacroValues& values, const std::string& sText);
bool IsValidGroupName(const std::string& sName);
void CreateIconItem(Run& run, const IconGroupEntry& entry);
// entry with sStrTitle already the absolute target path.
bool CreateStartMenuShortcut(Run& run, const IconGroupEntry& entry);

// ---- modShellModify
void FixDesktopShortcuts(Run& run);

// ---- modUninstall
inline constexpr const char* UninstallKeyPrefix =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
void RegisterUninstall(Run& run, const std::string& sProductKey, const std::string& sDisplayName,
                       const std::string& sUninstaller);
void CreateRegKey(Run& run, RegKey hRoot, const std::string& sKeyPath);
void SetRegValue(Run& run, RegKey hRoot, const std::string& sKeyPath, const std::string& sName,
                 const std::string& sValue, uint32_t nKind);
int32_t WriteRegValue(Run& run, RegKey hKey, const std::string& sName, uint32_t nKind,
                      const std::string& sValue);

}  // namespace ordovan
