// What a run learns before its work and never changes afterwards: the
// product's paths, the central definition's fields, the folders, the
// switches and the Windows version. The start-up fills it in while it
// prepares the run (Run::Prepare in core/Run.h); every other reader sees it
// const.
#pragma once

#include <string>

#include "core/OsCode.h"
#include "core/Paths.h"

namespace ordovan {

struct RunSetup {
  // The program's own path and the product's files beside it: the first
  // thing a run learns (startup/Session.h).
  ProductPaths Paths;

  // KOZPONT.DEF, by name (core/CentralDefinition.h: CentralField), read
  // once by the preparation.
  std::string ProductName;
  std::string MainProgram;
  std::string AppFolderName;
  std::string SharedFolderName;
  std::string LaunchParameter;

  // folders
  std::string WindowsFolder;      // trailing "\"
  std::string SystemFolder;       // trailing "\"
  std::string BaseFolder;         // no trailing "\"
  std::string CommonFilesFolder;  // trailing "\" or empty

  // The switches. Verbose as V or H asked for it; the run may turn verbose
  // later (RunState::Verbose).
  bool Verbose = false;
  bool FullCheck = false;
  bool ReqSwitch = false;
  bool LaunchMain = true;
  // An unattended run (deployment tools, a service in session 0): no window
  // waits for anyone, every message box is answered by its default button
  // and logged, the log is always written, and the exit status tells a
  // deployment tool what happened.
  bool Unattended = false;
  // The command line without the switches, handed to the main program.
  std::string CommandRest;

  OsCode Os = OsCode::Later;
  float StartTime = 0.0f;  // seconds since midnight
};

}  // namespace ordovan
