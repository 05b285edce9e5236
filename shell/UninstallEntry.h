// The product's entry among the installed programs.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Ports.h"

namespace ordovan {

class Run;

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
