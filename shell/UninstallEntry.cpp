// The product's entry among the installed programs.
#include <cstdlib>

#include "core/Run.h"
#include "core/Text.h"
#include "core/Texts.h"
#include "shell/UninstallEntry.h"

namespace ordovan {

namespace {

std::string KeyName(Run& run, RegKey root, const std::string& keyPath, const std::string& value) {
  return run.Text(tx::UninstallItem) + (root == kHkeyLocalMachine ? "HKLM\\" : "HKCU\\") + keyPath +
         (value.empty() ? "" : " " + value);
}

}  // namespace

Ending CreateRegKey(Run& run, RegKey root, const std::string& keyPath) {
  RegKey key = 0;
  const int32_t result = run.platform.registry.RegCreateKeyExA(root, keyPath, kKeyAccess3F, key);
  if (result != 0) ReportFailedWrite(run, KeyName(run, root, keyPath, ""), static_cast<uint32_t>(result));
  Ending ending;
  if (result == static_cast<int32_t>(kErrorAccessDenied)) ending = RightsFailure(run);
  run.platform.registry.RegCloseKey(key);
  return ending;
}

int32_t WriteRegValue(Run& run, RegKey key, const std::string& name, uint32_t kind,
                      const std::string& value) {
  if (kind == kRegDword) {
    const uint32_t n = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
    std::string data(4, '\0');
    for (int i = 0; i < 4; ++i) data[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return run.platform.registry.RegSetValueExA(key, name, kind, data);
  }
  // REG_SZ: the text and its terminating NUL.
  return run.platform.registry.RegSetValueExA(key, name, kind, value + std::string(1, '\0'));
}

void SetRegValue(Run& run, RegKey root, const std::string& keyPath, const std::string& name,
                 const std::string& value, uint32_t kind) {
  // A failed open leaves the handle unopened, and the write on it fails.
  RegKey key = 0;
  const int32_t opened = run.platform.registry.RegOpenKeyExA(root, keyPath, kKeyAccess3F, key);
  const int32_t written = WriteRegValue(run, key, name, kind, value);
  if (written != 0)
    ReportFailedWrite(run, KeyName(run, root, keyPath, name),
                      static_cast<uint32_t>(opened != 0 ? opened : written));
  run.platform.registry.RegCloseKey(key);
}

Ending RegisterUninstall(Run& run, const std::string& productKey, const std::string& displayName,
                         const std::string& uninstaller) {
  // Without a product name the values would land in the Uninstall key itself.
  if (productKey.empty()) return std::nullopt;

  const std::string keyPath = std::string(UninstallKeyPrefix) + productKey;
  if (Ending ending = CreateRegKey(run, kHkeyLocalMachine, keyPath)) return ending;
  SetRegValue(run, kHkeyLocalMachine, keyPath, "DisplayName", displayName, kRegSz);
  // Quoted: an unquoted path with blanks lets Windows try C:\Program.exe first.
  SetRegValue(run, kHkeyLocalMachine, keyPath, "UninstallString", Quoted(uninstaller),
              kRegSz);
  return std::nullopt;
}

}  // namespace ordovan
