/*
 * Starts and ends processes through Win32. Start launches a command line in a chosen show state
 * and does not wait for it. StartElevatedAndWait launches a program with the shell's runas verb
 * and blocks until it exits. EndProcess ends the current process. Each path first runs the
 * callback set for that moment, if any.
 */
#include "platform/win32/Win32Processes.h"

#include "platform/win32/WinHeaders.h"

#include <vector>

#include "platform/win32/ComLibraries.h"
#include "platform/win32/Win32Trace.h"

namespace ordovan {

bool Win32Processes::Start(const std::string& commandLine, ShowState show) {
  if (beforeStart_) beforeStart_();
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  switch (show) {
    case ShowState::NormalFocus: si.wShowWindow = SW_SHOWNORMAL; break;
    case ShowState::MinimizedFocus: si.wShowWindow = SW_SHOWMINIMIZED; break;
    case ShowState::Hidden: si.wShowWindow = SW_HIDE; break;
  }
  PROCESS_INFORMATION pi{};
  // CreateProcessA takes a writable command-line buffer, so the const string is copied into a
  // NUL-terminated vector.
  std::vector<char> cmd(commandLine.begin(), commandLine.end());
  cmd.push_back('\0');
  // Both handles are closed without waiting: the program runs on alone and only the launch's
  // success is reported.
  if (!::CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return false;
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return true;
}

void Win32Processes::EndProcess(int32_t code) {
  if (beforeEnd_) beforeEnd_();
  ::ExitProcess(static_cast<UINT>(code));
}

ElevationResult Win32Processes::StartElevatedAndWait(const std::string& program,
                                                     const std::string& parameters,
                                                     int32_t& exitCode) {
  if (program.empty()) return ElevationResult::Failed;
  if (beforeStart_) beforeStart_();
  char folder[MAX_PATH + 1] = {};
  const DWORD f = ::GetCurrentDirectoryA(MAX_PATH, folder);

  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = "runas";
  info.lpFile = program.c_str();
  info.lpParameters = parameters.c_str();
  // A return of 0 is failure, and MAX_PATH or more is the size a longer path needs; either way no
  // folder is passed.
  info.lpDirectory = (f > 0 && f < MAX_PATH) ? folder : nullptr;
  info.nShow = SW_SHOWNORMAL;
  if (!com::ShellExecuteExA(&info)) {
    // ERROR_CANCELLED is the user refusing the elevation prompt, reported apart as Declined.
    return ::GetLastError() == ERROR_CANCELLED ? ElevationResult::Declined
                                               : ElevationResult::Failed;
  }
  if (!info.hProcess) return ElevationResult::Failed;
  if (::WaitForSingleObject(info.hProcess, INFINITE) == WAIT_FAILED)
    TraceFailure("WaitForSingleObject", "elevated instance");
  DWORD status = 0;
  const BOOL ok = ::GetExitCodeProcess(info.hProcess, &status);
  ::CloseHandle(info.hProcess);
  if (!ok) return ElevationResult::Failed;
  // exitCode is written only on Done; every other result leaves the caller's value as it was.
  exitCode = static_cast<int32_t>(status);
  return ElevationResult::Done;
}

}  // namespace ordovan
