// The platform tests, the registry readers and the shell's
// special folders. One copy serves every shell module.
#include "core/Paths.h"
#include "core/Run.h"
#include "shell/SpecialFolders.h"

namespace ordovan {

namespace {
constexpr const char* kCurrentVersionKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
}

// ---------------------------------------------------------------- platform

int32_t GetPlatformId(Run& run) {
  OsVersionRecord v;
  if (!run.pf.system.GetVersionExA(v)) return 0;
  return v.PlatformId;
}

bool IsWin9x(Run& run) { return (GetPlatformId(run) & 1) != 0; }

bool IsNT4OrLater(Run& run) {
  if (!IsNT(run)) return false;
  OsVersionRecord v;
  if (!run.pf.system.GetVersionExA(v)) return false;
  return v.MajorVersion > 3;
}

bool IsWin9xOrNT4Plus(Run& run) { return IsWin9x(run) || IsNT4OrLater(run); }

// ---------------------------------------------------------------- registry

bool OpenRegKey(Run& run, RegKey hParent, const std::string& sSubKey, RegKey& hKey) {
  return run.pf.registry.RegOpenKeyA(hParent, sSubKey, hKey) == 0;
}

bool CloseRegKey(Run& run, RegKey hKey) { return run.pf.registry.RegCloseKey(hKey) == 0; }

bool ReadRegString(Run& run, RegKey hKey, const std::string& sName, std::string& sValue) {
  uint32_t type = 0;
  uint32_t size = 0;
  if (run.pf.registry.RegQueryValueExA(hKey, sName, type, nullptr, size) != 0) return false;
  if (type != kRegSz) return false;

  std::string buffer(size, ' ');
  if (run.pf.registry.RegQueryValueExA(hKey, sName, type, &buffer, size) != 0) return false;
  sValue = CutAtNul(buffer);
  return true;
}

std::string GetCommonFilesFolder(Run& run) {
  if (!IsWin9xOrNT4Plus(run)) return "";
  RegKey hKey = 0;
  if (!OpenRegKey(run, kHkeyLocalMachine, kCurrentVersionKey, hKey)) return "";
  std::string sFolder;
  ReadRegString(run, hKey, "CommonFilesDir", sFolder);
  CloseRegKey(run, hKey);
  if (!sFolder.empty()) AddDirSep(sFolder);
  return sFolder;
}

int32_t ReadRegValue(Run& run, RegKey hKey, const std::string& sName, RegData& value) {
  uint32_t type = 0;
  uint32_t size = 0;
  int32_t code = run.pf.registry.RegQueryValueExA(hKey, sName, type, nullptr, size);
  if (code != 0) return code;

  if (type == kRegSz) {
    std::string buffer(size, '\0');
    code = run.pf.registry.RegQueryValueExA(hKey, sName, type, &buffer, size);
    if (code != 0) {
      value = std::monostate{};
      return code;
    }
    // The reported size counts the terminating NUL, so the text keeps it.
    if (buffer.size() < size) buffer.resize(size, '\0');
    value = buffer.substr(0, size);
    return 0;
  }
  if (type == kRegDword) {
    std::string buffer(4, '\0');
    size = 4;
    code = run.pf.registry.RegQueryValueExA(hKey, sName, type, &buffer, size);
    if (code == 0) {
      buffer.resize(4, '\0');
      uint32_t n = 0;
      for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(buffer[i]);
      value = static_cast<int32_t>(n);
    }
    return code;
  }
  return -1;
}

std::string ReadRegText(Run& run, RegKey hRoot, const std::string& sKeyPath,
                         const std::string& sName) {
  // A failed open is not examined: the read on the unopened handle fails and
  // leaves no value, which ends below in the error for the caller.
  RegKey hKey = 0;
  run.pf.registry.RegOpenKeyExA(hRoot, sKeyPath, kKeyAccess3F, hKey);
  RegData value;
  ReadRegValue(run, hKey, sName, value);
  run.pf.registry.RegCloseKey(hKey);

  std::string sText;
  if (const auto* s = std::get_if<std::string>(&value)) sText = *s;
  if (const auto* n = std::get_if<int32_t>(&value)) sText = std::to_string(*n);
  if (sText.empty()) throw ShellFolderError("registry value \"" + sName + "\" cannot be read");
  sText.pop_back();
  return sText;
}

std::string GetShellFolder(Run& run, ShellFolderKind kind) {
  const bool bPerUser = IsWin9x(run);
  const RegKey hRoot = bPerUser ? kHkeyCurrentUser : kHkeyLocalMachine;
  const char* sName = nullptr;
  if (kind == ShellFolderKind::Programs)
    sName = bPerUser ? "Programs" : "Common Programs";
  else
    sName = bPerUser ? "Desktop" : "Common DeskTop";
  std::string sFolder = ReadRegText(run, hRoot, ShellFoldersKey, sName);
  // An empty value would put groups and shortcuts at the drive's root.
  if (sFolder.empty()) throw ShellFolderError(std::string("shell folder \"") + sName + "\" is empty");
  return sFolder;
}

}  // namespace ordovan
