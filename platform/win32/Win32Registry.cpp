// RegistryPort on advapi32: each call is passed through, its code returned.
#include "platform/win32/Win32Registry.h"

#include "platform/win32/WinHeaders.h"

namespace ordovan {

namespace {

// ToHkey and FromHkey reinterpret between the two types, so a narrower RegKey would lose bits of a
// handle.
static_assert(sizeof(RegKey) == sizeof(HKEY), "a RegKey carries a whole handle");

// The port's predefined keys are already sign-extended as <winreg.h> makes
// them, so a key passes through unchanged.
HKEY ToHkey(RegKey key) { return reinterpret_cast<HKEY>(key); }

RegKey FromHkey(HKEY key) { return reinterpret_cast<RegKey>(key); }

}  // namespace

int32_t Win32Registry::RegOpenKeyA(RegKey root, const std::string& subKey, RegKey& out) {
  HKEY h = nullptr;
  const LONG r = ::RegOpenKeyA(ToHkey(root), subKey.c_str(), &h);
  // out is written only on success; a failed open leaves the caller's key as it was.
  if (r == ERROR_SUCCESS) out = FromHkey(h);
  return r;
}

int32_t Win32Registry::RegOpenKeyExA(RegKey root, const std::string& subKey, uint32_t access,
                                     RegKey& out) {
  HKEY h = nullptr;
  const LONG r = ::RegOpenKeyExA(ToHkey(root), subKey.c_str(), 0, access, &h);
  if (r == ERROR_SUCCESS) out = FromHkey(h);
  return r;
}

int32_t Win32Registry::RegQueryValueExA(RegKey key, const std::string& name, uint32_t& type,
                                        std::string* data, uint32_t& size) {
  DWORD t = 0;
  // size goes in as the capacity offered and comes back through cb as the byte count the registry
  // reports. That is the needed size when data is null or too small.
  DWORD cb = size;
  LONG r;
  if (data == nullptr) {
    r = ::RegQueryValueExA(ToHkey(key), name.c_str(), nullptr, &t, nullptr, &cb);
  } else {
    // The caller's fill stays in the bytes the value does not cover.
    if (data->size() < size) data->resize(size, '\0');
    // Only size bytes are offered to the call, even when data was already longer.
    r = ::RegQueryValueExA(ToHkey(key), name.c_str(), nullptr, &t,
                           reinterpret_cast<BYTE*>(data->data()), &cb);
    // On success the string is cut to the bytes returned; on failure it keeps its grown length.
    if (r == ERROR_SUCCESS) data->resize(cb);
  }
  type = t;
  size = cb;
  return r;
}

int32_t Win32Registry::RegCloseKey(RegKey key) { return ::RegCloseKey(ToHkey(key)); }

int32_t Win32Registry::RegCreateKeyExA(RegKey root, const std::string& subKey, uint32_t access,
                                       RegKey& out) {
  HKEY h = nullptr;
  DWORD disposition = 0;
  const LONG r = ::RegCreateKeyExA(ToHkey(root), subKey.c_str(), 0, nullptr,
                                   REG_OPTION_NON_VOLATILE, access, nullptr, &h, &disposition);
  if (r == ERROR_SUCCESS) out = FromHkey(h);
  return r;
}

int32_t Win32Registry::RegSetValueExA(RegKey key, const std::string& name, uint32_t type,
                                      const std::string& data) {
  // The string's bytes are stored with its size as the length, so a terminating NUL is stored only
  // if data holds one.
  return ::RegSetValueExA(ToHkey(key), name.c_str(), 0, type,
                          reinterpret_cast<const BYTE*>(data.data()),
                          static_cast<DWORD>(data.size()));
}

}  // namespace ordovan
