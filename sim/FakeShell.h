// The shell's ports on the in-memory machine: the setup toolkit (server
// and type-library registration, start-menu links), the system's file
// protection, and shortcuts. Every .lnk file also exists as a file; its
// fields live in shortcuts.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/FileProtectionPort.h"
#include "platform/SetupToolkitPort.h"
#include "platform/ShellLinksPort.h"
#include "sim/MachineCore.h"

namespace ordovan::sim {

struct ShellLinkCall {
  std::string Group, Name, Target, Arguments;
  bool Private = false;
  std::string Parent, ProgramsFolder;
};

class FakeShell : protected MachinePart,
                  public SetupToolkitPort,
                  public FileProtectionPort,
                  public ShellLinksPort {
 public:
  explicit FakeShell(FakeMachine& machine) : MachinePart(machine) {}

  // Setup toolkit answers by path (upper-case not needed); default 0.
  std::map<std::string, int16_t> dllResults, tlbResults;
  std::vector<std::string> dllCalls, tlbCalls;
  std::vector<ShellLinkCall> shellLinkCalls;
  int32_t shellLinkResult = 1;
  // The Programs folders that the Shell Folders key names, by private flag.
  std::string programsFolderPrivate = "C:\\WINDOWS\\Start Menu\\Programs";
  std::string programsFolderCommon = "C:\\Documents and Settings\\All Users\\Start Menu\\Programs";

  // File protection.
  std::set<std::string> protectedFiles;
  uint32_t sfcLastError = 2;

  // Shortcuts' fields by upper-case path of their .lnk file.
  std::map<std::string, ShortcutInfo> shortcuts;
  bool shortcutSaveFails = false;
  // A copy or a rename of a .lnk file takes its fields along.
  void CopyShortcut(const std::string& source, const std::string& target);
  void MoveShortcut(const std::string& source, const std::string& target);

  // ---- SetupToolkitPort
  int16_t DLLSelfRegister(const std::string& path) override;
  int16_t RegisterTLB(const std::string& path) override;
  int32_t CreateShellLink(const std::string& group, const std::string& name,
                          const std::string& target, const std::string& arguments,
                          bool privateGroup, const std::string& parent,
                          const std::string& programsFolder) override;

  // ---- FileProtectionPort
  bool SfcIsFileProtected(const std::string& path, uint32_t& lastError) override;

  // ---- ShellLinksPort
  bool ReadShortcut(const std::string& linkFile, ShortcutInfo& info) override;
  bool WriteShortcut(const ShortcutInfo& info) override;
};

}  // namespace ordovan::sim
