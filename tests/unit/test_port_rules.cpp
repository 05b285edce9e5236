// The table of port rules on the in-memory machine: every case, also those
// that Wine cannot show (tests/wine/test_port_rules.py runs the same table
// on the real Win32 side).
#include <gtest/gtest.h>

#include "sim/FakeMachine.h"
#include "tests/portrules/PortRules.h"

namespace ordovan {
namespace {

class SimStage : public portrules::Stage {
 public:
  FilesPort& Files() override { return m; }
  RegistryPort& Registry() override { return m; }
  std::string FreshFolder(const std::string& name) override {
    m.AddFolder("C:\\RULES\\" + name);
    return "C:\\RULES\\" + name;
  }
  void PutFile(const std::string& path, const std::string& bytes, uint32_t attributes) override {
    m.AddFile(path, bytes).Attributes = attributes | kAttrArchive;
  }
  void PutDll(const std::string& path) override {
    m.AddVersionedFile(path, 2, 0, 0, 0, "MZ" + std::string(4000, '\x90'));
  }
  void Load(const std::string& path) override { m.File(path)->InUse = true; }
  void Lock(const std::string& path) override { m.File(path)->Locked = true; }
  void PutRegBytes(const std::string& name, uint32_t type, const std::string& bytes) override {
    m.SetRegBytes(kHkeyCurrentUser, portrules::kRegKey, name, type, bytes);
  }
  void BecomeStandardUser() override { m.standardUser = true; }
  std::string AdminFolder() override { return m.systemDir; }

  sim::FakeMachine m;
};

TEST(PortRules, EveryCaseHoldsOnTheInMemoryMachine) {
  int n = 0;
  for (const portrules::Case& c : portrules::Cases()) {
    SCOPED_TRACE(std::string(c.rule) + ": " + c.name);
    SimStage stage;
    EXPECT_EQ(c.run(stage, stage.FreshFolder("c" + std::to_string(++n))), c.expected);
  }
}

TEST(PortRules, AStandardUserOnWindows98MayWriteEverywhere) {
  // The rights model is the NT family's; Windows 95, 98 and Me have none.
  SimStage stage;
  stage.m.SetOs(1, 4, 10);
  stage.m.standardUser = true;
  stage.m.AddFile("C:\\RULES\\N.TXT", "new");
  EXPECT_TRUE(stage.m.CopyFile("C:\\RULES\\N.TXT", stage.m.systemDir + "\\N.TXT", true));
  // Windows 98 has no MoveFileEx at all (its delayed moves go through
  // WININIT.INI); a rename is no one's privilege there.
  EXPECT_TRUE(stage.m.MoveFile("C:\\RULES\\N.TXT", "C:\\RULES\\M.TXT"));
  RegKey key = 0;
  EXPECT_EQ(stage.m.RegCreateKeyExA(kHkeyLocalMachine, "SOFTWARE\\X", kKeyAccess3F, key), 0);
}

}  // namespace
}  // namespace ordovan
