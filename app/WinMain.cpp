// ORDOVAN.EXE: builds the Win32 side of every port and runs the program.
#include "platform/win32/WinHeaders.h"

#include "platform/win32/Win32FileProtection.h"
#include "platform/win32/Win32Files.h"
#include "platform/win32/Win32Processes.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32ComSetup.h"
#include "platform/win32/SystemLibrary.h"
#include "platform/win32/Win32ShellLinks.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Versions.h"
#include "platform/win32/Win32Windows.h"
#include "startup/Session.h"
#include "startup/Main.h"

namespace {

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

// DLLs loaded at run time come from the system folder only: the program's
// folder may be writable by users, and the current folder changes during
// the component pass. Both calls are looked up, never imported: Windows 95
// to 2000 have neither, XP before SP1 lacks SetDllDirectoryA, and Windows
// before 8 (or 7 without KB2533623) lacks SetDefaultDllDirectories. The DLLs
// the program itself loads go by full path on every system.
void KeepDllsToTheSystemFolder() {
  HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
  if (!kernel) return;
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  using SetDllDirectoryAFn = BOOL(WINAPI*)(LPCSTR);
  auto setDefault = ordovan::ProcOf<SetDefaultDllDirectoriesFn>(kernel, "SetDefaultDllDirectories");
  if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
  // Takes at least the current folder off the search path.
  if (auto setDir = ordovan::ProcOf<SetDllDirectoryAFn>(kernel, "SetDllDirectoryA")) setDir("");
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  KeepDllsToTheSystemFolder();
  // No COM here: the first step that needs it enters it.
  ordovan::Win32System system;
  ordovan::Win32Files files;
  ordovan::Win32Registry registry;
  ordovan::Win32Versions versions;
  ordovan::Win32Processes processes;
  ordovan::Win32ComSetup toolkit;
  ordovan::Win32FileProtection protection;
  ordovan::Win32ShellLinks links;
  ordovan::Win32Windows windows(instance);
  // No thread is cut off in the middle of drawing.
  processes.SetBeforeEnd([&windows] { windows.Finish(); });
  // Nothing comes up before the splash the run showed.
  processes.SetBeforeStart([&windows] { windows.Settle(); });
  ordovan::Platform platform{system, system, system, system, files, registry, versions, processes,
                             toolkit, protection, links, windows};
  ordovan::Session run(platform);
  const int32_t code = ordovan::Main(run);
  windows.Finish();
  ::ExitProcess(static_cast<UINT>(code));
}
