// The machine port: facts about the machine and about this process (the
// Windows version and folders, the program file and its command line, the
// session it runs in), and the debugger trace.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ordovan {

struct OsVersionRecord {
  int32_t MajorVersion = -1;
  int32_t MinorVersion = -1;
  int32_t BuildNumber = -1;
  int32_t PlatformId = -1;
  std::string ServicePackText;  // szCSDVersion, cut at its first NUL
};

class MachinePort {
 public:
  virtual ~MachinePort() = default;
  // GetVersionExA with dwOSVersionInfoSize = 148; false when the call fails.
  virtual bool GetVersionExA(OsVersionRecord& out) = 0;
  // Raw results of GetWindowsDirectoryA / GetSystemDirectoryA called with a
  // 255-byte buffer of blanks: the return value and the buffer as filled.
  virtual int32_t GetWindowsDirectoryA(std::string& buffer) = 0;
  virtual int32_t GetSystemDirectoryA(std::string& buffer) = 0;
  // Full path of the running program file (GetModuleFileNameA).
  virtual std::string ModulePath() = 0;
  // The argument text the process was started with, without the program's
  // own path.
  virtual std::string CommandLine() = 0;
  // The user's decimal separator (LOCALE_SDECIMAL).
  virtual std::string DecimalSeparator() = 0;
  // This program's own version resource: major, minor, revision (the
  // fourth part of the file version). Empty when it cannot be read.
  virtual std::optional<std::vector<int32_t>> OwnVersion() = 0;
  // UTF-8 -> ANSI code page of the machine.
  virtual std::string Utf8ToAnsi(const std::string& utf8) = 0;
  // A line for a debugger (OutputDebugStringA); nothing a user sees.
  virtual void DebugTrace(const std::string& text) = 0;
  // True for a process of the local system account in session 0, such as a
  // deployment tool's service: it has no desktop that anyone sees. False
  // on systems without sessions.
  virtual bool RunsAsSystemWithoutDesktop() = 0;
  // True when the process's window station is not visible (its UOI_FLAGS
  // lack WSF_VISIBLE): a scheduled task run whether a user is logged on or
  // not, a service of any account. No one sees its windows. False where
  // the system has no window stations (Windows 95, 98 and Me) or cannot
  // tell.
  virtual bool WindowStationHidden() = 0;
  // The system's folder for temporary files (GetTempPathA), with its
  // trailing "\"; empty when the system names none.
  virtual std::string TempFolder() = 0;
  // The identity of a folder, the same for every spelling of it (8.3 or
  // long names, a UNC path or a mapped drive, SUBST, a junction): its
  // volume and file index. Empty when it cannot be read (Windows 9x opens
  // no folder as a file; a missing folder).
  virtual std::string FolderIdentity(const std::string& path) = 0;
  // This process's id (GetCurrentProcessId).
  virtual uint32_t ProcessId() = 0;
};

}  // namespace ordovan
