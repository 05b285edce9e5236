// The product's entry among the installed programs.
#include <cstdlib>

#include "core/Run.h"
#include "core/Text.h"
#include "shell/UninstallEntry.h"

namespace ordovan {

void CreateRegKey(Run& run, RegKey hRoot, const std::string& sKeyPath) {
  RegKey hKey = 0;
  if (run.pf.registry.RegCreateKeyExA(hRoot, sKeyPath, kKeyAccess3F, hKey) == kErrorAccessDenied)
    RightsFailure(run);
  run.pf.registry.RegCloseKey(hKey);
}

int32_t WriteRegValue(Run& run, RegKey hKey, const std::string& sName, uint32_t nKind,
                      const std::string& sValue) {
  if (nKind == kRegDword) {
    const uint32_t n = static_cast<uint32_t>(std::strtoul(sValue.c_str(), nullptr, 10));
    std::string data(4, '\0');
    for (int i = 0; i < 4; ++i) data[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return run.pf.registry.RegSetValueExA(hKey, sName, nKind, data);
  }
  // REG_SZ: the text and its terminating NUL.
  return run.pf.registry.RegSetValueExA(hKey, sName, nKind, sValue + std::string(1, '\0'));
}

void SetRegValue(Run& run, RegKey hRoot, const std::string& sKeyPath, const std::string& sName,
                 const std::string& sValue, uint32_t nKind) {
  // A failed open leaves the handle unopened, and the write on it fails.
  RegKey hKey = 0;
  run.pf.registry.RegOpenKeyExA(hRoot, sKeyPath, kKeyAccess3F, hKey);
  WriteRegValue(run, hKey, sName, nKind, sValue);
  run.pf.registry.RegCloseKey(hKey);
}

void RegisterUninstall(Run& run, const std::string& sProductKey, const std::string& sDisplayName,
                       const std::string& sUninstaller) {
  // Without a product name the values would land in the Uninstall key itself.
  if (sProductKey.empty()) return;

  const std::string sKeyPath = std::string(UninstallKeyPrefix) + sProductKey;
  CreateRegKey(run, kHkeyLocalMachine, sKeyPath);
  SetRegValue(run, kHkeyLocalMachine, sKeyPath, "DisplayName", sDisplayName, kRegSz);
  // Quoted: an unquoted path with blanks lets Windows try C:\Program.exe first.
  SetRegValue(run, kHkeyLocalMachine, sKeyPath, "UninstallString", Quoted(sUninstaller),
              kRegSz);
}

}  // namespace ordovan
