// The platform tests, the registry readers and the shell's
// special folders. One copy serves every shell unit.
#include "core/Paths.h"
#include "core/Run.h"
#include "core/WindowsVersion.h"
#include "shell/SpecialFolders.h"

namespace ordovan {

namespace {
constexpr const char* kCurrentVersionKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
}

// ---------------------------------------------------------------- platform

int32_t GetPlatformId(Run& run) {
  // A failed version query yields 0 rather than a platform id.
  OsVersionRecord v;
  if (!run.platform.machine.GetVersionExA(v)) return 0;
  return v.PlatformId;
}

bool IsWin9x(Run& run) { return IsWin9x(QueryWindowsVersion(run)); }

// NT 3.x has MajorVersion 3, so only NT 4.0 and later pass the second test; a failed second query
// also gives false.
bool IsNT4OrLater(Run& run) {
  if (!IsNT(run)) return false;
  OsVersionRecord v;
  if (!run.platform.machine.GetVersionExA(v)) return false;
  return v.MajorVersion > 3;
}

// False for the NT family before version 4 and when neither test can read the version.
bool IsWin9xOrNT4Plus(Run& run) { return IsWin9x(run) || IsNT4OrLater(run); }

// ---------------------------------------------------------------- registry

bool OpenRegKey(Run& run, RegKey parent, const std::string& subKey, RegKey& key) {
  // The registry port reports success as 0 and any other value as an error code.
  return run.platform.registry.RegOpenKeyA(parent, subKey, key) == 0;
}

bool CloseRegKey(Run& run, RegKey key) { return run.platform.registry.RegCloseKey(key) == 0; }

bool ReadRegString(Run& run, RegKey key, const std::string& name, std::string& value) {
  uint32_t type = 0;
  uint32_t size = 0;
  // The first query passes no buffer and only learns the value's type and byte size.
  if (run.platform.registry.RegQueryValueExA(key, name, type, nullptr, size) != 0) return false;
  // Any other type is refused, and value keeps what it held.
  if (type != kRegSz) return false;

  std::string buffer(size, ' ');
  if (run.platform.registry.RegQueryValueExA(key, name, type, &buffer, size) != 0) return false;
  // The buffer holds the size bytes just read; CutAtNul keeps the text before the first NUL.
  value = CutAtNul(buffer);
  return true;
}

std::string GetCommonFilesFolder(Run& run) {
  if (!IsWin9xOrNT4Plus(run)) return "";
  RegKey key = 0;
  // The Common Files location is read from the all-users key under HKEY_LOCAL_MACHINE.
  if (!OpenRegKey(run, kHkeyLocalMachine, kCurrentVersionKey, key)) return "";
  std::string folder;
  // The result is not checked: a failed read leaves folder empty and the function returns "".
  ReadRegString(run, key, "CommonFilesDir", folder);
  CloseRegKey(run, key);
  // Only a non-empty path gets the separator, so a missing value still returns "".
  if (!folder.empty()) AddDirSep(folder);
  return folder;
}

int32_t ReadRegValue(Run& run, RegKey key, const std::string& name, RegData& value) {
  uint32_t type = 0;
  uint32_t size = 0;
  int32_t code = run.platform.registry.RegQueryValueExA(key, name, type, nullptr, size);
  if (code != 0) return code;

  if (type == kRegSz) {
    std::string buffer(size, '\0');
    code = run.platform.registry.RegQueryValueExA(key, name, type, &buffer, size);
    if (code != 0) {
      value = std::monostate{};
      return code;
    }
    // The reported size counts the terminating NUL, so the text keeps it.
    if (buffer.size() < size) buffer.resize(size, '\0');
    // For a value "C:\A" the reported size is 5, so the stored text is five bytes, the last one
    // NUL.
    value = buffer.substr(0, size);
    return 0;
  }
  if (type == kRegDword) {
    std::string buffer(4, '\0');
    // A DWORD is always four bytes, whatever size the first query reported.
    size = 4;
    code = run.platform.registry.RegQueryValueExA(key, name, type, &buffer, size);
    if (code == 0) {
      buffer.resize(4, '\0');
      uint32_t n = 0;
      // Little-endian: byte 3 is shifted in first and ends highest, so bytes 01 00 00 00 give 1.
      for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(buffer[i]);
      value = static_cast<int32_t>(n);
    }
    return code;
  }
  // The -1 is not a registry code; value is left as it was.
  return -1;
}

std::string ReadRegText(Run& run, RegKey root, const std::string& keyPath,
                         const std::string& name) {
  // A failed open is not examined: the read on the unopened handle fails and
  // leaves no value, which ends below in the error for the caller.
  RegKey key = 0;
  run.platform.registry.RegOpenKeyExA(root, keyPath, kKeyAccess3F, key);
  RegData value;
  ReadRegValue(run, key, name, value);
  run.platform.registry.RegCloseKey(key);

  std::string text;
  if (const auto* s = std::get_if<std::string>(&value)) text = *s;
  if (const auto* n = std::get_if<int32_t>(&value)) text = std::to_string(*n);
  // A monostate (failed read) leaves text empty and so ends here.
  if (text.empty()) throw ShellFolderError("registry value \"" + name + "\" cannot be read");
  // For a REG_SZ the last character is the NUL that ReadRegValue kept.
  text.pop_back();
  return text;
}

std::string GetShellFolder(Run& run, ShellFolderKind kind) {
  // Windows 95/98/Me read the user's folders from HKEY_CURRENT_USER; every other system reads the
  // all-users names under HKEY_LOCAL_MACHINE.
  const bool perUser = IsWin9x(run);
  const RegKey root = perUser ? kHkeyCurrentUser : kHkeyLocalMachine;
  const char* name = nullptr;
  if (kind == ShellFolderKind::Programs)
    name = perUser ? "Programs" : "Common Programs";
  else
    name = perUser ? "Desktop" : "Common DeskTop";
  // Throws ShellFolderError when the value cannot be read.
  std::string folder = ReadRegText(run, root, ShellFoldersKey, name);
  // An empty value would put groups and shortcuts at the drive's root.
  if (folder.empty()) throw ShellFolderError(std::string("shell folder \"") + name + "\" is empty");
  return folder;
}

}  // namespace ordovan
