// ole32, oleaut32 and shell32 are loaded at the first step that needs them
// (a registration, a shortcut, the rights request), never at the program's
// start: imported, Windows would load them and all they pull in before the
// first line of a quick check that needs none of them. They come from the
// system folder by full path, as the other DLLs loaded at run time.
#pragma once

#include "platform/win32/WinHeaders.h"

#include <objbase.h>
#include <oleauto.h>
#include <shellapi.h>

namespace ordovan::com {

// COM on the calling thread, a single-threaded apartment as a Win32 program
// has it, entered once per thread and left when the process ends. False
// when ole32 cannot be loaded or refuses.
bool EnterApartment();

// The calls of the same names; each fails (E_FAIL, FALSE) when its DLL or
// function cannot be had.
HRESULT CreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);
void TaskMemFree(void* memory);
HRESULT LoadTypeLibEx(const wchar_t* file, REGKIND kind, ITypeLib** lib);
BOOL ShellExecuteExA(SHELLEXECUTEINFOA* info);

}  // namespace ordovan::com
