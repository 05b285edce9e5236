#pragma once

#include "platform/win32/WinHeaders.h"

#include "platform/Ports.h"

#include <memory>

namespace ordovan {

class AdminNamespace;

// The machine, its clock, the security and the locks on Windows.
class Win32System : public MachinePort, public ClockPort, public SecurityPort, public LocksPort {
 public:
  Win32System();
  ~Win32System() override;
  bool GetVersionExA(OsVersionRecord& out) override;
  int32_t GetWindowsDirectoryA(std::string& buffer) override;
  int32_t GetSystemDirectoryA(std::string& buffer) override;
  std::string ModulePath() override;
  std::string CommandLine() override;
  LocalTime Now() override;
  void Pause(uint32_t milliseconds) override;
  bool TakeInstanceMark() override;
  std::string DecimalSeparator() override;
  std::optional<std::vector<int32_t>> OwnVersion() override;
  std::string Utf8ToAnsi(const std::string& utf8) override;
  void DebugTrace(const std::string& text) override;
  TokenKind ProcessToken() override;
  void ReleaseInstanceMark() override;
  Changeable UserMayChange(const std::string& path) override;
  Changeable OthersMayChange(const std::string& path) override;
  std::unique_ptr<FileHold> HoldAgainstChange(const std::string& path) override;
  bool RunsAsSystemWithoutDesktop() override;
  bool WindowStationHidden() override;
  std::string TempFolder() override;
  std::unique_ptr<FileHold> HoldFolder(const std::string& path) override;
  LockResult AcquireRepairLock(const std::string& name, uint32_t timeoutMs) override;
  void ReleaseRepairLock() override;
  std::string FolderIdentity(const std::string& path) override;
  uint32_t ProcessId() override;
  bool ClaimRunMark(const std::string& name) override;
  bool RunMarkAlive(const std::string& name) override;
  LockResult AcquireSharedListsLock(const std::string& name, uint32_t timeoutMs) override;
  void ReleaseSharedListsLock() override;

 private:
  HANDLE runMark_ = nullptr;       // held to the end of the process
  HANDLE sharedLists_ = nullptr;   // owned while sharedListsDepth_ > 0
  int sharedListsDepth_ = 0;
  HANDLE instanceMutex_ = nullptr;
  HANDLE repairMutex_ = nullptr;  // owned while set
  // The private namespace the mutex lives in, kept open while it is held.
  std::unique_ptr<AdminNamespace> repairNamespace_;
};

// The argument part of a command line: the program's own path (quoted or
// not) and the blanks after it removed.
std::string ArgumentsOf(const char* commandLine);

}  // namespace ordovan
