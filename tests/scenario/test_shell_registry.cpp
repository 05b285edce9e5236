// Platform tests, registry readers and the shell's special folders on the
// in-memory machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/SpecialFolders.h"
#include "sim/FakeMachine.h"
#include "startup/Session.h"

namespace ordovan {
namespace {

using sim::FakeMachine;

// Path under HKEY_LOCAL_MACHINE that GetCommonFilesFolder opens; the tests match it in the
// recorded call list and seed CommonFilesDir beneath it.
const char* const kCurrentVersion = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
const char* const kTestKey = "Software\\Ordovan Test";

// Records which registry calls reach the machine.
class CountingRegistry : public RegistryPort {
 public:
  explicit CountingRegistry(RegistryPort& inner) : inner_(inner) {}
  int32_t RegOpenKeyA(RegKey root, const std::string& sub, RegKey& out) override {
    calls.push_back("RegOpenKeyA " + sub);
    return inner_.RegOpenKeyA(root, sub, out);
  }
  int32_t RegOpenKeyExA(RegKey root, const std::string& sub, uint32_t access,
                        RegKey& out) override {
    // The access mask is recorded as a decimal number, so a test expects text such as " 63", not a
    // hex constant.
    calls.push_back("RegOpenKeyExA " + sub + " " + std::to_string(access));
    return inner_.RegOpenKeyExA(root, sub, access, out);
  }
  int32_t RegQueryValueExA(RegKey key, const std::string& name, uint32_t& type, std::string* data,
                           uint32_t& size) override {
    calls.push_back("RegQueryValueExA " + name);
    return inner_.RegQueryValueExA(key, name, type, data, size);
  }
  int32_t RegCloseKey(RegKey key) override {
    calls.push_back("RegCloseKey");
    return inner_.RegCloseKey(key);
  }
  int32_t RegCreateKeyExA(RegKey root, const std::string& sub, uint32_t access,
                          RegKey& out) override {
    calls.push_back("RegCreateKeyExA " + sub);
    return inner_.RegCreateKeyExA(root, sub, access, out);
  }
  int32_t RegSetValueExA(RegKey key, const std::string& name, uint32_t type,
                         const std::string& data) override {
    calls.push_back("RegSetValueExA " + name);
    return inner_.RegSetValueExA(key, name, type, data);
  }
  // One entry per forwarded call, in call order; front() and back() give the first and last call.
  std::vector<std::string> calls;

 private:
  RegistryPort& inner_;
};

// Members are declared in dependency order: reg wraps m, p uses both, run uses p, so reordering
// them would bind to members not yet built.
struct Machine {
  FakeMachine m;
  CountingRegistry reg{m};
  // Only the registry port is the counting wrapper; every other port is the fake machine itself,
  // so only registry calls are recorded.
  Platform p{m, m, m, m, m, reg, m, m, m, m, m, m};
  Session run{p};
};

enum Os { Win98, Nt351, Nt4, Xp, VersionFails, Win32s };

// The first SetOs argument is the platform id the code later reports (see the table below); the
// next two are major and minor version, and the optional text is the service-pack string.
void SetOs(FakeMachine& m, Os os) {
  switch (os) {
    case Win98: m.SetOs(1, 4, 10); break;
    case Nt351: m.SetOs(2, 3, 51); break;
    case Nt4: m.SetOs(2, 4, 0, "Service Pack 6"); break;
    case Xp: m.SetOs(2, 5, 1, "Service Pack 3"); break;
    case VersionFails: m.SetVersionQueryFails(); break;
    case Win32s: m.SetOs(0, 3, 10); break;
  }
}

// Each row is a fresh machine; the family checks must agree with the id, and a failed version
// query or platform 0 counts as no known family.
TEST(ShellPlatform, FamiliesFromThePlatformId) {
  const struct {
    Os os;
    int32_t id;
    bool win9x, nt, nt4, either;
  } cases[] = {
      {Win98, 1, true, false, false, true},  {Nt351, 2, false, true, false, false},
      {Nt4, 2, false, true, true, true},     {Xp, 2, false, true, true, true},
      {VersionFails, 0, false, false, false, false},
      {Win32s, 0, false, false, false, false},
  };
  for (const auto& c : cases) {
    Machine x;
    SetOs(x.m, c.os);
    EXPECT_EQ(GetPlatformId(x.run), c.id) << c.os;
    EXPECT_EQ(IsWin9x(x.run), c.win9x) << c.os;
    EXPECT_EQ(IsNT(x.run), c.nt) << c.os;
    EXPECT_EQ(IsNT4OrLater(x.run), c.nt4) << c.os;
    EXPECT_EQ(IsWin9xOrNT4Plus(x.run), c.either) << c.os;
  }
}

// The result is not cached: changing the fake's OS between two calls on the same session changes
// the answer.
TEST(ShellPlatform, EveryTestAsksAfresh) {
  Machine x;
  EXPECT_FALSE(IsWin9x(x.run));
  x.m.SetOs(1, 4, 90);
  EXPECT_TRUE(IsWin9x(x.run));

  // IsNT4OrLater makes its own second query; when that one fails, false.
  x.m.SetOs(2, 5, 0);
  // Resetting the fake's query counter and failing its second query proves IsNT4OrLater queries
  // the version twice and treats the failed query as false.
  x.m.calls = 0;
  x.m.failAt = 2;
  EXPECT_FALSE(IsNT4OrLater(x.run));
  EXPECT_EQ(x.m.calls, 2);
}

// Only a REG_SZ value with text gets a result; a missing trailing backslash is added, and
// everything from an embedded NUL on is dropped, so "D:\CF\0junk" yields "D:\CF\".
TEST(ShellCommonFiles, FromCommonFilesDir) {
  const struct {
    const char* name;
    Os os;
    std::string value;
    uint32_t type;
    const char* expected;
  } cases[] = {
      {"separator added", Xp, "C:\\Program Files\\Common Files", kRegSz,
       "C:\\Program Files\\Common Files\\"},
      {"separator kept", Xp, "D:\\CF\\", kRegSz, "D:\\CF\\"},
      {"Windows 98 reads it too", Win98, "C:\\Program Files\\Common Files", kRegSz,
       "C:\\Program Files\\Common Files\\"},
      {"text before an embedded NUL", Xp, std::string("D:\\CF\0junk", 10), kRegSz,
       "D:\\CF\\"},
      {"REG_EXPAND_SZ counts as missing", Xp, "%ProgramFiles%\\Common Files", kRegExpandSz,
       ""},
      {"empty value", Xp, "", kRegSz, ""},
      {"REG_BINARY counts as missing", Xp, "C:\\CF", kRegBinary, ""},
  };
  for (const auto& c : cases) {
    Machine x;
    SetOs(x.m, c.os);
    x.m.SetReg(kHkeyLocalMachine, kCurrentVersion, "CommonFilesDir", c.value, c.type);
    EXPECT_EQ(GetCommonFilesFolder(x.run), c.expected) << c.name;
    // The first call is the plain RegOpenKeyA of CurrentVersion and the last is RegCloseKey, even
    // for rows whose value is rejected, so the key is closed on every path.
    EXPECT_EQ(x.reg.calls.front(), std::string("RegOpenKeyA ") + kCurrentVersion) << c.name;
    EXPECT_EQ(x.reg.calls.back(), "RegCloseKey") << c.name;
  }
}

TEST(ShellCommonFiles, NoRegistryOnOldNtOrUnknownPlatform) {
  // On NT 3.51, or when the version query fails, the function returns "" without making any
  // registry call at all.
  for (Os os : {Nt351, VersionFails}) {
    Machine x;
    SetOs(x.m, os);
    EXPECT_EQ(GetCommonFilesFolder(x.run), "");
    EXPECT_TRUE(x.reg.calls.empty()) << os;
  }
  Machine denied;
  // When the fake refuses registry access, the open fails and the result is the same empty string,
  // with no exception.
  denied.m.registryDenied = true;
  EXPECT_EQ(GetCommonFilesFolder(denied.run), "");
}

// ReadRegString writes its out text only on success; a DWORD value and a missing value both fail
// and leave "before" in place.
TEST(ShellRegistry, QueryStringValueKeepsTheOutTextOnFailure) {
  Machine x;
  x.m.SetReg(kHkeyCurrentUser, kTestKey, "Text", "abc");
  x.m.SetRegDword(kHkeyCurrentUser, kTestKey, "Number", 7);
  RegKey hKey = 0;
  ASSERT_TRUE(OpenRegKey(x.run, kHkeyCurrentUser, kTestKey, hKey));
  std::string s = "before";
  EXPECT_FALSE(ReadRegString(x.run, hKey, "Number", s));
  EXPECT_FALSE(ReadRegString(x.run, hKey, "Missing", s));
  EXPECT_EQ(s, "before");
  EXPECT_TRUE(ReadRegString(x.run, hKey, "Text", s));
  EXPECT_EQ(s, "abc");
  EXPECT_TRUE(CloseRegKey(x.run, hKey));
  // The second close of the same handle fails, so CloseRegKey reports the registry's failure
  // instead of hiding it.
  EXPECT_FALSE(CloseRegKey(x.run, hKey));  // closed already
  RegKey hMissing = 0;
  EXPECT_FALSE(OpenRegKey(x.run, kHkeyCurrentUser, "Software\\Nowhere", hMissing));
}

// ReadRegValue returns a status code and fills a RegData that holds either text or an int32_t,
// depending on the stored kind.
TEST(ShellRegistry, ValueVariantByKind) {
  Machine x;
  x.m.SetReg(kHkeyCurrentUser, kTestKey, "Text", "abc");
  x.m.SetReg(kHkeyCurrentUser, kTestKey, "Nul", std::string("a\0b", 3));
  x.m.SetReg(kHkeyCurrentUser, kTestKey, "Empty", "");
  x.m.SetRegDword(kHkeyCurrentUser, kTestKey, "Number", 1234);
  x.m.SetRegDword(kHkeyCurrentUser, kTestKey, "Negative", 0xFFFFFFFFu);
  x.m.SetReg(kHkeyCurrentUser, kTestKey, "Binary", "\x01\x02", kRegBinary);
  x.m.SetReg(kHkeyCurrentUser, kTestKey, "Expand", "%X%", kRegExpandSz);

  // The sentinel shows when ReadRegValue leaves the out value alone: every failing row expects it
  // unchanged.
  const RegData kBefore = int32_t{-77};
  const struct {
    const char* name;
    int32_t code;
    RegData value;
  } cases[] = {
      {"Text", 0, std::string("abc\0", 4)},     // the NUL stays
      {"Nul", 0, std::string("a\0b\0", 4)},
      {"Empty", 0, std::string(1, '\0')},
      {"Number", 0, int32_t{1234}},
      {"Negative", 0, int32_t{-1}},
      {"Binary", -1, kBefore},                  // other kinds: value untouched
      {"Expand", -1, kBefore},
      {"Missing", 2, kBefore},                  // the registry's own code
  };
  RegKey hKey = 0;
  // The key is opened on the fake directly, so this open does not appear in the counting wrapper's
  // call list.
  ASSERT_EQ(x.m.RegOpenKeyExA(kHkeyCurrentUser, kTestKey, kKeyAccess3F, hKey), 0);
  for (const auto& c : cases) {
    RegData value = kBefore;
    EXPECT_EQ(ReadRegValue(x.run, hKey, c.name, value), c.code) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
  RegData value = kBefore;
  // Handle 0 was never opened: the code the fake returns is passed straight through, and the
  // sentinel stays.
  EXPECT_EQ(ReadRegValue(x.run, 0, "Text", value), 6) << "unopened handle";
  EXPECT_EQ(value, kBefore);
}

// ReadRegText opens, reads and closes in one call; each string result comes back without the last
// character of the value ReadRegValue would return.
TEST(ShellRegistry, ReadValueDropsTheLastCharacter) {
  Machine x;
  x.m.SetReg(kHkeyCurrentUser, kTestKey, "Text", "C:\\X");
  x.m.SetReg(kHkeyCurrentUser, kTestKey, "Nul", std::string("a\0b", 3));
  x.m.SetReg(kHkeyCurrentUser, kTestKey, "Empty", "");
  x.m.SetRegDword(kHkeyCurrentUser, kTestKey, "Number", 1234);
  x.m.SetReg(kHkeyCurrentUser, kTestKey, "Binary", "xy", kRegBinary);

  // The read text carries its terminating NUL, so dropping the last character gives back exactly
  // "C:\X"; the embedded NUL of "a\0b" stays.
  EXPECT_EQ(ReadRegText(x.run, kHkeyCurrentUser, kTestKey, "Text"), "C:\\X");
  EXPECT_EQ(ReadRegText(x.run, kHkeyCurrentUser, kTestKey, "Nul"), std::string("a\0b", 3));
  EXPECT_EQ(ReadRegText(x.run, kHkeyCurrentUser, kTestKey, "Empty"), "");
  // A DWORD of 1234 turns into text and then loses its last character, giving "123".
  EXPECT_EQ(ReadRegText(x.run, kHkeyCurrentUser, kTestKey, "Number"), "123");
  // The open goes through RegOpenKeyExA with access 63, as recorded by the counting wrapper.
  EXPECT_EQ(x.reg.calls[0], std::string("RegOpenKeyExA ") + kTestKey + " 63");

  // Any kind other than text or DWORD, a missing value or a missing key throws ShellFolderError
  // instead of returning a status.
  EXPECT_THROW(ReadRegText(x.run, kHkeyCurrentUser, kTestKey, "Binary"), ShellFolderError);
  EXPECT_THROW(ReadRegText(x.run, kHkeyCurrentUser, kTestKey, "Missing"), ShellFolderError);
  EXPECT_THROW(ReadRegText(x.run, kHkeyCurrentUser, "Software\\Nowhere", "Text"),
               ShellFolderError);
  x.m.registryDenied = true;  // the failed open is not noticed; the read fails
  EXPECT_THROW(ReadRegText(x.run, kHkeyCurrentUser, kTestKey, "Text"), ShellFolderError);
}

// On Windows 9x the per-user values under HKCU are used; on NT 4, XP and an unknown platform, the
// all-users "Common ..." values under HKLM are used.
TEST(ShellFolders, PerUserOnWindows9xAllUsersOtherwise) {
  const struct {
    Os os;
    ShellFolderKind kind;
    const char* expected;
  } cases[] = {
      {Win98, ShellFolderKind::Desktop, "HKCU Desktop"},
      {Win98, ShellFolderKind::Programs, "HKCU Programs"},
      {Xp, ShellFolderKind::Desktop, "HKLM Common DeskTop"},
      {Xp, ShellFolderKind::Programs, "HKLM Common Programs"},
      {Nt4, ShellFolderKind::Desktop, "HKLM Common DeskTop"},
      {VersionFails, ShellFolderKind::Desktop, "HKLM Common DeskTop"},
      {VersionFails, ShellFolderKind::Programs, "HKLM Common Programs"},
  };
  for (const auto& c : cases) {
    Machine x;
    SetOs(x.m, c.os);
    // Both hives are seeded with values that name their own source, so the returned text shows
    // which hive and value name were read.
    for (const char* n : {"Desktop", "Programs"})
      x.m.SetReg(kHkeyCurrentUser, ShellFoldersKey, n, std::string("HKCU ") + n);
    for (const char* n : {"Common DeskTop", "Common Programs"})
      x.m.SetReg(kHkeyLocalMachine, ShellFoldersKey, n, std::string("HKLM ") + n);
    EXPECT_EQ(GetShellFolder(x.run, c.kind), c.expected) << c.os;
  }
}

// Each Machine here leaves the version at the fake's default, so the HKLM "Common" values are the
// ones read.
TEST(ShellFolders, AFolderThatCannotBeReadIsAnError) {
  Machine missing;
  // A binary value, an empty REG_SZ and a denied registry all throw, so a caller never receives an
  // empty folder path.
  missing.m.SetReg(kHkeyLocalMachine, ShellFoldersKey, "Common DeskTop", "", kRegBinary);
  EXPECT_THROW(GetShellFolder(missing.run, ShellFolderKind::Desktop), ShellFolderError);

  Machine empty;
  empty.m.SetReg(kHkeyLocalMachine, ShellFoldersKey, "Common Programs", "");
  EXPECT_THROW(GetShellFolder(empty.run, ShellFolderKind::Programs), ShellFolderError);

  Machine denied;
  denied.m.registryDenied = true;
  EXPECT_THROW(GetShellFolder(denied.run, ShellFolderKind::Programs), ShellFolderError);
}

}  // namespace
}  // namespace ordovan
