// One run of the program: its state and the machine it runs on.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/Ports.h"

namespace ordovan {

namespace ui {
class frmVerzio;
}

// The shared values of one run (the module-level variables of modPublic).
struct RunState {
  // mode flags
  bool Verbose = false;
  bool FullCheck = false;
  bool ReqSwitch = false;
  bool LaunchMain = true;
  // outcome flags
  bool ListChanged = false;
  bool AlreadyRestarted = false;
  bool RestartNeeded = false;
  bool ErrorReported = false;

  int32_t ExitCode = 0;
  int32_t CopyErrorCount = 0;
  int32_t ProtectedFileCount = 0;
  int32_t TlbErrorCount = 0;
  int32_t DllErrorCount = 0;

  std::string OsCode;

  // KOZPONT.DEF
  std::string MainProgram;
  std::string AppFolderName;
  std::string SharedFolderName;
  std::string LaunchParameter;

  // folders
  std::string WindowsFolder;      // trailing "\"
  std::string SystemFolder;       // trailing "\"
  std::string BaseFolder;         // no trailing "\"
  std::string CommonFilesFolder;  // trailing "\" or empty

  std::string CommandRest;
  float StartTime = 0.0f;  // seconds since midnight
  int32_t ScreenTwipsX = 15;
  int32_t ScreenTwipsY = 15;
};

class Run {
 public:
  explicit Run(Platform& platform);
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  Platform& pf;
  RunState st;

  // A program text (UTF-8, common/Texts.h) in the machine's ANSI code page.
  // Each text is converted once.
  const std::string& A(const char* utf8);

  // The folder of the running program: no trailing "\" except for a drive
  // root such as C:\ .
  std::string ProgramFolder();

  ui::frmVerzio& Verzio();

 private:
  std::map<const char*, std::string> converted_;
  std::unique_ptr<ui::frmVerzio> verzio_;
};

// Ends the process at once with the code as its exit status.
[[noreturn]] void EndProgram(Run& run, int32_t nCode);

}  // namespace ordovan
