// The platform tests, the registry readers and the shell's special folders:
// one copy serves every shell unit.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>

#include "core/WindowsVersion.h"
#include "platform/Ports.h"

namespace ordovan {

class Run;

// Each platform test asks Windows afresh; nothing is cached. The families
// are told apart by core's tests of the version record.
int32_t GetPlatformId(Run& run);
bool IsWin9x(Run& run);
bool IsNT4OrLater(Run& run);
bool IsWin9xOrNT4Plus(Run& run);

bool OpenRegKey(Run& run, RegKey parent, const std::string& subKey, RegKey& key);
bool CloseRegKey(Run& run, RegKey key);
// A REG_SZ value up to its first NUL; value is left alone on failure.
bool ReadRegString(Run& run, RegKey key, const std::string& name, std::string& value);
// "CommonFilesDir" with a trailing separator, or "".
std::string GetCommonFilesFolder(Run& run);

// A registry value as read: nothing, a text or a 32-bit integer.
using RegData = std::variant<std::monostate, std::string, int32_t>;
// Reads a REG_SZ (kept with its terminating NUL) or REG_DWORD value.
// Returns the registry's code, or -1 for any other kind (value untouched).
int32_t ReadRegValue(Run& run, RegKey key, const std::string& name, RegData& value);
// Opens (access 0x3F), reads, closes; the value as text less its last
// character. Throws ShellFolderError when nothing was read.
std::string ReadRegText(Run& run, RegKey root, const std::string& keyPath,
                         const std::string& name);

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

}  // namespace ordovan
