#include "platform/win32/Win32Processes.h"

#include "platform/win32/WinHeaders.h"

#include <vector>

namespace ordovan {

bool Win32Processes::Start(const std::string& commandLine, ShowState show) {
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  switch (show) {
    case ShowState::NormalFocus: si.wShowWindow = SW_SHOWNORMAL; break;
    case ShowState::MinimizedFocus: si.wShowWindow = SW_SHOWMINIMIZED; break;
    case ShowState::Hidden: si.wShowWindow = SW_HIDE; break;
  }
  PROCESS_INFORMATION pi{};
  std::vector<char> cmd(commandLine.begin(), commandLine.end());
  cmd.push_back('\0');
  if (!::CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return false;
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return true;
}

void Win32Processes::EndProcess(int32_t code) { ::ExitProcess(static_cast<UINT>(code)); }

}  // namespace ordovan
