// ORDOVAN.EXE: builds the Win32 side of every port and runs the program.
#include "platform/win32/WinHeaders.h"
#include <objbase.h>

#include "platform/win32/Win32FileProtection.h"
#include "platform/win32/Win32Files.h"
#include "platform/win32/Win32Processes.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32SetupToolkit.h"
#include "platform/win32/Win32ShellLinks.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Versions.h"
#include "platform/win32/Win32Windows.h"
#include "startup/Session.h"
#include "startup/Startup.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
  ::CoInitialize(nullptr);
  ordovan::Win32System system;
  ordovan::Win32Files files;
  ordovan::Win32Registry registry;
  ordovan::Win32Versions versions;
  ordovan::Win32Processes processes;
  ordovan::Win32SetupToolkit toolkit;
  ordovan::Win32FileProtection protection;
  ordovan::Win32ShellLinks links;
  ordovan::Win32Windows windows(hInstance);
  ordovan::Platform platform{system, files, registry, versions, processes,
                             toolkit, protection, links, windows};
  ordovan::Session run(platform);
  const int32_t code = ordovan::Main(run);
  ::ExitProcess(static_cast<UINT>(code));
}
