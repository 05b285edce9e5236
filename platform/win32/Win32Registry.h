// The registry port on the real ANSI registry calls (advapi32).
#pragma once

#include "platform/Ports.h"

namespace ordovan {

// Each method passes the same-named ANSI advapi32 call through, with RegKey in place of HKEY, and
// returns its error code.
class Win32Registry : public RegistryPort {
 public:
  Win32Registry() = default;
  int32_t RegOpenKeyA(RegKey root, const std::string& subKey, RegKey& out) override;
  int32_t RegOpenKeyExA(RegKey root, const std::string& subKey, uint32_t access,
                        RegKey& out) override;
  // A null data asks only for type and size; size is both the capacity offered and the length
  // reported.
  int32_t RegQueryValueExA(RegKey key, const std::string& name, uint32_t& type, std::string* data,
                           uint32_t& size) override;
  int32_t RegCloseKey(RegKey key) override;
  int32_t RegCreateKeyExA(RegKey root, const std::string& subKey, uint32_t access,
                          RegKey& out) override;
  int32_t RegSetValueExA(RegKey key, const std::string& name, uint32_t type,
                         const std::string& data) override;
};

}  // namespace ordovan
