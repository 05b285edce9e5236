// The uninstall entry, on the in-memory machine.
#include <gtest/gtest.h>

#include <string>

#include "shell/UninstallEntry.h"
#include "sim/FakeMachine.h"
#include "startup/Session.h"

namespace ordovan {
namespace {

using sim::FakeMachine;

// Parent key in HKLM under which RegisterUninstall creates one subkey per product.
const std::string kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

struct Machine {
  FakeMachine m;
  Platform p = m.platform();
  Session run{p};
};

// Registry string data is stored with its terminating NUL, so expected data carries one too.
std::string Sz(const std::string& s) { return s + std::string(1, '\0'); }

// The uninstaller path is stored in double quotes whether or not it contains spaces.
TEST(ShellRegisterUninstall, WritesDisplayNameAndQuotedUninstaller) {
  const struct {
    const char* uninstaller;
    const char* stored;
  } cases[] = {
      {"C:\\Prod\\TERM\\UnInstall.exe", "\"C:\\Prod\\TERM\\UnInstall.exe\""},
      {"C:\\Program Files\\Prod\\TERM\\UnInstall.exe",
       "\"C:\\Program Files\\Prod\\TERM\\UnInstall.exe\""},
  };
  for (const auto& c : cases) {
    Machine x;
    RegisterUninstall(x.run, "Terminal", "Terminal", c.uninstaller);
    const std::string key = kUninstall + "\\Terminal";
    ASSERT_TRUE(x.m.HasKey(kHkeyLocalMachine, key));
    const auto name = x.m.GetReg(kHkeyLocalMachine, key, "DisplayName");
    const auto path = x.m.GetReg(kHkeyLocalMachine, key, "UninstallString");
    ASSERT_TRUE(name && path);
    EXPECT_EQ(name->Type, kRegSz);
    EXPECT_EQ(name->Data, Sz("Terminal"));  // with its terminating NUL
    EXPECT_EQ(path->Type, kRegSz);
    EXPECT_EQ(path->Data, Sz(c.stored));
  }
}

// Only DisplayName and UninstallString are rewritten; other values under the existing key, such as
// Publisher, survive.
TEST(ShellRegisterUninstall, ALaterRunRewritesItsValuesOnly) {
  Machine x;
  const std::string key = kUninstall + "\\Terminal";
  x.m.SetReg(kHkeyLocalMachine, key, "DisplayName", "Old");
  x.m.SetReg(kHkeyLocalMachine, key, "Publisher", "Ordovan Kft.");
  RegisterUninstall(x.run, "Terminal", "Terminal", "C:\\Prod\\TERM\\UnInstall.exe");
  EXPECT_EQ(x.m.GetReg(kHkeyLocalMachine, key, "DisplayName")->Data, Sz("Terminal"));
  EXPECT_EQ(x.m.GetReg(kHkeyLocalMachine, key, "Publisher")->Data, Sz("Ordovan Kft."));
}

// With empty names nothing is written; the checks look at the Uninstall key itself, where an empty
// subkey name would land.
TEST(ShellRegisterUninstall, AnEmptyProductNameWritesNothing) {
  Machine x;
  RegisterUninstall(x.run, "", "", "C:\\Prod\\TERM\\UnInstall.exe");
  EXPECT_FALSE(x.m.GetReg(kHkeyLocalMachine, kUninstall, "DisplayName"));
  EXPECT_FALSE(x.m.GetReg(kHkeyLocalMachine, kUninstall, "UninstallString"));
}

// A denied write neither throws nor leaves a key behind; access is restored first only so HasKey
// can inspect the fake.
TEST(ShellRegisterUninstall, NoRightsNoEntryNoError) {
  Machine x;
  x.m.registryDenied = true;
  EXPECT_NO_THROW(RegisterUninstall(x.run, "Terminal", "Terminal", "C:\\U.exe"));
  x.m.registryDenied = false;
  EXPECT_FALSE(x.m.HasKey(kHkeyLocalMachine, kUninstall + "\\Terminal"));
}

TEST(ShellRegisterUninstall, AnAnswerFromTheElevatedRunIsPassedUpAndNothingMoreIsTried) {
  Machine x;
  x.m.registryDenied = true;
  int asked = 0;
  // Called when a write fails for lack of rights; its Ending is what RegisterUninstall returns.
  x.run.rightsRequest = [&asked]() -> Ending {
    ++asked;
    return RunEnd{Handover::Restart, 0};
  };
  const Ending ending = RegisterUninstall(x.run, "Terminal", "Terminal", "C:\\U.exe");
  ASSERT_TRUE(ending);
  EXPECT_EQ(ending->finish, Handover::Restart);
  EXPECT_EQ(asked, 1);
  // The key's write failed; the values were not tried; the process goes on
  // until the start-up ends it.
  EXPECT_EQ(x.run.tally.FailedWrites(), 1);
  // RegisterUninstall does not end the process itself; the caller acts on the returned Ending.
  EXPECT_FALSE(x.m.endedWith);
}

TEST(ShellRegisterUninstall, ValueWritersOnTheirOwn) {
  Machine x;
  const std::string key = "Software\\Ordovan Test";
  // CreateRegKey, SetRegValue and WriteRegValue are also usable without RegisterUninstall.
  CreateRegKey(x.run, kHkeyCurrentUser, key);
  ASSERT_TRUE(x.m.HasKey(kHkeyCurrentUser, key));
  SetRegValue(x.run, kHkeyCurrentUser, key, "Text", "", kRegSz);
  EXPECT_EQ(x.m.GetReg(kHkeyCurrentUser, key, "Text")->Data, Sz(""));
  SetRegValue(x.run, kHkeyCurrentUser, key, "Number", "258", kRegDword);
  // The text "258" is parsed and stored as a little-endian DWORD: 258 = 0x0102, giving bytes 02 01
  // 00 00.
  EXPECT_EQ(x.m.GetReg(kHkeyCurrentUser, key, "Number")->Data, std::string("\x02\x01\0\0", 4));
  // a missing key is not created by a value write
  SetRegValue(x.run, kHkeyCurrentUser, "Software\\Nowhere", "Text", "x", kRegSz);
  EXPECT_FALSE(x.m.HasKey(kHkeyCurrentUser, "Software\\Nowhere"));
  // Handle 0 was never opened, so the fake's status is returned as is and nothing is written.
  EXPECT_EQ(WriteRegValue(x.run, 0, "Text", kRegSz, "x"), 6);  // unopened handle
}

}  // namespace
}  // namespace ordovan
