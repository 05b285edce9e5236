// The registry port of the in-memory machine. Keys and value names are
// case-insensitive; results are Win32 error codes, as the port's are.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "platform/RegistryPort.h"
#include "sim/MachineCore.h"

namespace ordovan::sim {

struct RegValue {
  uint32_t Type = kRegSz;
  std::string Data;  // bytes as stored (REG_SZ with its NUL)
};

class FakeRegistry : protected MachinePart, public RegistryPort {
 public:
  explicit FakeRegistry(FakeMachine& machine) : MachinePart(machine) {}

  void SetReg(RegKey root, const std::string& key, const std::string& name,
              const std::string& value, uint32_t type = kRegSz);
  // A value with exactly these bytes (a REG_SZ without its NUL, say).
  void SetRegBytes(RegKey root, const std::string& key, const std::string& name, uint32_t type,
                   const std::string& bytes);
  void SetRegDword(RegKey root, const std::string& key, const std::string& name, uint32_t value);
  std::optional<RegValue> GetReg(RegKey root, const std::string& key, const std::string& name) const;
  bool HasKey(RegKey root, const std::string& key) const;
  bool registryDenied = false;  // opening and creating keys fails with 5
  // Keys (upper-case "HKLM\\..." paths) where no key may be made or value
  // written, and none below them: 5 (access denied).
  std::set<std::string> deniedKeys;

  int32_t RegOpenKeyA(RegKey root, const std::string& subKey, RegKey& out) override;
  int32_t RegOpenKeyExA(RegKey root, const std::string& subKey, uint32_t access,
                        RegKey& out) override;
  int32_t RegQueryValueExA(RegKey key, const std::string& name, uint32_t& type, std::string* data,
                           uint32_t& size) override;
  int32_t RegCloseKey(RegKey key) override;
  int32_t RegCreateKeyExA(RegKey root, const std::string& subKey, uint32_t access,
                          RegKey& out) override;
  int32_t RegSetValueExA(RegKey key, const std::string& name, uint32_t type,
                         const std::string& data) override;

 private:
  struct RegKeyData {
    std::map<std::string, std::pair<std::string, RegValue>> values;  // upper name -> (name, value)
  };
  std::string KeyPath(RegKey root, const std::string& sub) const;
  // Makes the key and every key above it.
  RegKeyData& MakeKey(const std::string& path);
  // True when the current user may not write this key ("HKLM\\...").
  bool WriteDenied(const std::string& keyPath) const;

  std::map<std::string, RegKeyData> keys_;  // "HKLM\\..." upper-case
  std::map<RegKey, std::string> openKeys_;  // handle -> key path
  std::set<RegKey> readOnlyKeys_;           // opened without write access
  RegKey nextHandle_ = 0x100;
};

}  // namespace ordovan::sim
