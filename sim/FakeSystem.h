// The machine and clock ports of the in-memory machine: the Windows
// version and folders, the program file, the session, the time of day.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ClockPort.h"
#include "platform/MachinePort.h"
#include "sim/MachineCore.h"

namespace ordovan::sim {

class FakeSystem : protected MachinePart, public MachinePort, public ClockPort {
 public:
  explicit FakeSystem(FakeMachine& machine) : MachinePart(machine) {}

  std::string windowsDir = "C:\\WINDOWS";
  std::string systemDir = "C:\\WINDOWS\\system32";
  bool windowsDirFails = false;
  std::string modulePath = "C:\\PROD\\APP\\ORDOVAN.EXE";
  std::string commandLine;
  std::string decimalSeparator = ",";
  std::optional<std::vector<int32_t>> ownVersion = std::vector<int32_t>{1, 0, 61};
  std::vector<std::string> debugTraces;
  // The process runs as the local system account in session 0.
  bool systemService = false;
  // The process's window station is one that no one sees (no WSF_VISIBLE).
  bool hiddenWindowStation = false;
  // GetTempPathA's answer.
  std::string tempFolder = "C:\\WINDOWS\\TEMP\\";
  uint32_t processId = 0x1234;
  // Folder spellings: an upper-case prefix (an 8.3 name, a mapped drive)
  // and the upper-case folder it stands for. FolderIdentity gives one
  // identity for every spelling, none while folderIdentityUnreadable.
  std::map<std::string, std::string> folderSpellings;
  bool folderIdentityUnreadable = false;
  int32_t folderIdentityReads = 0;

  LocalTime now{2026, 12, 12, 10, 20, 30, 0};
  std::vector<uint32_t> pauses;   // every Pause, in milliseconds
  std::function<void()> onPause;  // what another process does meanwhile

  // ---- MachinePort
  bool GetVersionExA(OsVersionRecord& out) override;
  int32_t GetWindowsDirectoryA(std::string& buffer) override;
  int32_t GetSystemDirectoryA(std::string& buffer) override;
  std::string ModulePath() override { return modulePath; }
  std::string CommandLine() override { return commandLine; }
  std::string DecimalSeparator() override { return decimalSeparator; }
  std::optional<std::vector<int32_t>> OwnVersion() override { return ownVersion; }
  std::string Utf8ToAnsi(const std::string& utf8) override;
  void DebugTrace(const std::string& text) override { debugTraces.push_back(text); }
  bool RunsAsSystemWithoutDesktop() override { return systemService; }
  bool WindowStationHidden() override { return hiddenWindowStation; }
  std::string TempFolder() override { return tempFolder; }
  std::string FolderIdentity(const std::string& path) override;
  uint32_t ProcessId() override { return processId; }

  // ---- ClockPort
  LocalTime Now() override { return now; }
  void Pause(uint32_t milliseconds) override {
    pauses.push_back(milliseconds);
    if (onPause) onPause();
  }

 private:
  // GetWindowsDirectoryA and GetSystemDirectoryA into a 255-byte buffer.
  int32_t FolderInto(const std::string& folder, std::string& buffer);
};

}  // namespace ordovan::sim
