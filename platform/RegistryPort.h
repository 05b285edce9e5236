// The registry port: the ANSI registry calls.
#pragma once

#include <cstdint>
#include <string>

namespace ordovan {

// A registry key: as wide as the system's HKEY handle.
using RegKey = uintptr_t;
// The predefined keys as <winreg.h> makes them: a 32-bit value, sign-extended
// to the width of a handle.
constexpr RegKey PredefinedKey(uint32_t value) {
  return static_cast<RegKey>(static_cast<intptr_t>(static_cast<int32_t>(value)));
}
constexpr RegKey kHkeyCurrentUser = PredefinedKey(0x80000001u);
constexpr RegKey kHkeyLocalMachine = PredefinedKey(0x80000002u);
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegExpandSz = 2;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;
constexpr uint32_t kKeyAccess3F = 0x3F;

// A thin mirror of the ANSI registry calls; results are Win32 error codes.
//
// Strings. A REG_SZ value comes back with exactly the bytes it was stored
// with: its terminating NUL when the writer counted it, none when it did
// not (nothing is added), and any NUL inside it. (Writing one without its
// NUL is not a way to get such a value: RegSetValueExA counts a NUL that
// follows the given bytes, and a std::string always has one.)
//
// Rights. On the NT family a standard user may read HKEY_LOCAL_MACHINE but
// not write it: RegOpenKeyExA asking for any write access (0x3F asks for
// KEY_SET_VALUE and KEY_CREATE_SUB_KEY), RegCreateKeyExA, and
// RegSetValueExA on a key opened for reading all give 5 (access denied).
// HKEY_CURRENT_USER is the user's own.
class RegistryPort {
 public:
  virtual ~RegistryPort() = default;
  virtual int32_t RegOpenKeyA(RegKey root, const std::string& subKey, RegKey& out) = 0;
  virtual int32_t RegOpenKeyExA(RegKey root, const std::string& subKey, uint32_t access,
                                RegKey& out) = 0;
  // With data == nullptr: gives the kind and the size in bytes. Otherwise
  // reads at most `size` bytes into *data (resized to what was read) and
  // sets size to the bytes of the value.
  virtual int32_t RegQueryValueExA(RegKey key, const std::string& name, uint32_t& type,
                                   std::string* data, uint32_t& size) = 0;
  virtual int32_t RegCloseKey(RegKey key) = 0;
  virtual int32_t RegCreateKeyExA(RegKey root, const std::string& subKey, uint32_t access,
                                  RegKey& out) = 0;
  virtual int32_t RegSetValueExA(RegKey key, const std::string& name, uint32_t type,
                                 const std::string& data) = 0;
};

}  // namespace ordovan
