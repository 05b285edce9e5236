/*
 * Keeps the registry as a map from upper-case key paths to values, with open handles mapped to
 * those paths. Setup writes through SetReg, SetRegBytes and SetRegDword and reads back with GetReg
 * and HasKey. Port calls open or create a key for a handle, then query or set values through it
 * and close it. Writes are refused by deniedKeys, by a standard user on NT below HKLM, and by
 * limitedToken.
 */
#include "sim/FakeRegistry.h"

#include "sim/FakeMachine.h"

namespace ordovan::sim {

namespace {

constexpr int32_t kAccessDenied = 5;
constexpr int32_t kNotFound = 2;
constexpr int32_t kInvalidHandle = 6;
constexpr int32_t kMoreData = 234;
constexpr uint32_t kMaximumAllowed = 0x02000000;
// KEY_SET_VALUE, KEY_CREATE_SUB_KEY, KEY_CREATE_LINK, DELETE, WRITE_DAC,
// WRITE_OWNER, GENERIC_ALL, GENERIC_WRITE.
constexpr uint32_t kKeyWriteBits = 0x2 | 0x4 | 0x20 | 0x10000 | 0x40000 | 0x80000 | 0x10000000 |
                                   0x40000000;

// The bytes go low byte first: 0x01020304 gives 04 03 02 01.
std::string Dword(uint32_t v) {
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}

bool BelowHklm(const std::string& keyPath) {
  // This expects an upper-case path. "HKLMX" does not match, because the prefix must end at a
  // backslash.
  return keyPath == "HKLM" || keyPath.rfind("HKLM\\", 0) == 0;
}

}  // namespace

// An unknown handle gives "", which callers treat as not found or as an invalid handle.
std::string FakeRegistry::KeyPath(RegKey root, const std::string& sub) const {
  std::string base;
  if (root == kHkeyLocalMachine) base = "HKLM";
  else if (root == kHkeyCurrentUser) base = "HKCU";
  else {
    auto it = openKeys_.find(root);
    if (it == openKeys_.end()) return "";
    base = it->second;
  }
  std::string s = sub;
  while (!s.empty() && s.back() == '\\') s.pop_back();
  // Trailing backslashes are dropped, so HKCU with "Software\\X\\" gives "HKCU\\SOFTWARE\\X".
  return Upper(s.empty() ? base : base + "\\" + s);
}

FakeRegistry::RegKeyData& FakeRegistry::MakeKey(const std::string& path) {
  // Each prefix ending at a backslash is made: "HKLM\\A\\B" makes "HKLM" and "HKLM\\A" first.
  // Existing keys keep their values.
  for (size_t p = path.find('\\'); p != std::string::npos; p = path.find('\\', p + 1))
    keys_[path.substr(0, p)];
  return keys_[path];
}

void FakeRegistry::SetReg(RegKey root, const std::string& key, const std::string& name,
                          const std::string& value, uint32_t type) {
  std::string data = value;
  if (type == kRegSz || type == kRegExpandSz) data.push_back('\0');
  // Values are found by upper-case name, but the spelling given is kept. A second write in another
  // case replaces both the value and the spelling.
  MakeKey(KeyPath(root, key)).values[Upper(name)] = {name, RegValue{type, data}};
}

void FakeRegistry::SetRegBytes(RegKey root, const std::string& key, const std::string& name,
                               uint32_t type, const std::string& bytes) {
  MakeKey(KeyPath(root, key)).values[Upper(name)] = {name, RegValue{type, bytes}};
}

void FakeRegistry::SetRegDword(RegKey root, const std::string& key, const std::string& name,
                               uint32_t value) {
  keys_[KeyPath(root, key)].values[Upper(name)] = {name, RegValue{kRegDword, Dword(value)}};
}

std::optional<RegValue> FakeRegistry::GetReg(RegKey root, const std::string& key,
                                             const std::string& name) const {
  auto k = keys_.find(KeyPath(root, key));
  if (k == keys_.end()) return std::nullopt;
  auto v = k->second.values.find(Upper(name));
  if (v == k->second.values.end()) return std::nullopt;
  return v->second.second;
}

bool FakeRegistry::HasKey(RegKey root, const std::string& key) const {
  return keys_.count(KeyPath(root, key)) > 0;
}

bool FakeRegistry::WriteDenied(const std::string& keyPath) const {
  for (const std::string& denied : deniedKeys)
    if (keyPath == denied || keyPath.rfind(denied + "\\", 0) == 0) return true;
  return m_.standardUser && m_.Nt() && BelowHklm(keyPath);
}

// RegOpenKeyA asks for the most it may have: a standard user gets HKLM
// for reading only.
int32_t FakeRegistry::RegOpenKeyA(RegKey root, const std::string& subKey, RegKey& out) {
  return RegOpenKeyExA(root, subKey, kMaximumAllowed, out);
}

int32_t FakeRegistry::RegOpenKeyExA(RegKey root, const std::string& subKey, uint32_t access,
                                    RegKey& out) {
  if (m_.Fails() || registryDenied) return kAccessDenied;
  const std::string path = KeyPath(root, subKey);
  // Opening never creates a key.
  if (path.empty() || !keys_.count(path)) return kNotFound;
  const bool denied = WriteDenied(path);
  // A request that names write bits fails at once. Any other open of a denied key succeeds but is
  // marked read-only, so RegSetValueExA later fails with 5.
  if (denied && access != kMaximumAllowed && (access & kKeyWriteBits)) return kAccessDenied;
  // Handles count up from 0x100 and are never reused.
  out = nextHandle_++;
  openKeys_[out] = path;
  if (denied) readOnlyKeys_.insert(out);
  return 0;
}

int32_t FakeRegistry::RegQueryValueExA(RegKey key, const std::string& name, uint32_t& type,
                                       std::string* data, uint32_t& size) {
  if (m_.Fails()) return kAccessDenied;
  auto h = openKeys_.find(key);
  if (h == openKeys_.end()) return kInvalidHandle;
  auto& values = keys_[h->second].values;
  auto v = values.find(Upper(name));
  if (v == values.end()) return kNotFound;
  const RegValue& value = v->second.second;
  type = value.Type;
  // A null data pointer asks only for the size.
  if (data == nullptr) {
    size = static_cast<uint32_t>(value.Data.size());
    return 0;
  }
  // A REG_SZ "abc" is stored as 4 bytes, so size 3 gets 234 with size set to 4, and data is left
  // alone.
  if (size < value.Data.size()) {
    size = static_cast<uint32_t>(value.Data.size());
    return kMoreData;
  }
  *data = value.Data;
  size = static_cast<uint32_t>(value.Data.size());
  return 0;
}

int32_t FakeRegistry::RegCloseKey(RegKey key) {
  if (m_.Fails()) return kInvalidHandle;
  readOnlyKeys_.erase(key);
  // Closing an unknown handle gives 6.
  return openKeys_.erase(key) ? 0 : kInvalidHandle;
}

int32_t FakeRegistry::RegCreateKeyExA(RegKey root, const std::string& subKey, uint32_t,
                                      RegKey& out) {
  if (m_.Fails() || registryDenied) return kAccessDenied;
  const std::string path = KeyPath(root, subKey);
  if (path.empty()) return kInvalidHandle;
  // limitedToken refuses creation under HKLM even where WriteDenied allows it. An existing key is
  // simply opened.
  if (WriteDenied(path) || (m_.limitedToken && BelowHklm(path))) return kAccessDenied;
  MakeKey(path);
  out = nextHandle_++;
  openKeys_[out] = path;
  return 0;
}

int32_t FakeRegistry::RegSetValueExA(RegKey key, const std::string& name, uint32_t type,
                                     const std::string& data) {
  if (m_.Fails()) return kAccessDenied;
  auto h = openKeys_.find(key);
  if (h == openKeys_.end()) return kInvalidHandle;
  if (readOnlyKeys_.count(key)) return kAccessDenied;
  // This is checked again per write, since RegOpenKeyExA does not look at limitedToken.
  if (m_.limitedToken && BelowHklm(h->second)) return kAccessDenied;
  // The data is stored as given: no NUL is added, unlike SetReg.
  keys_[h->second].values[Upper(name)] = {name, RegValue{type, data}};
  return 0;
}

}  // namespace ordovan::sim
