// The product's entry among the installed programs.
#pragma once

#include <cstdint>
#include <string>

#include "core/Run.h"
#include "platform/Ports.h"

namespace ordovan {

inline constexpr const char* UninstallKeyPrefix =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// The end of the run when the key lacked the rights and an elevated
// instance did the run.
Ending RegisterUninstall(Run& run, const std::string& productKey, const std::string& displayName,
                         const std::string& uninstaller);
Ending CreateRegKey(Run& run, RegKey root, const std::string& keyPath);
void SetRegValue(Run& run, RegKey root, const std::string& keyPath, const std::string& name,
                 const std::string& value, uint32_t kind);
int32_t WriteRegValue(Run& run, RegKey key, const std::string& name, uint32_t kind,
                      const std::string& value);

}  // namespace ordovan
