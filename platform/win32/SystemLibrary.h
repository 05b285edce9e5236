// Windows' own DLLs that the program loads at run time (version.dll,
// sfc.dll) come from the system folder, by their full path: a copy of the
// same name in the program's folder or in the current folder never stands
// in for them.
#pragma once

#include "platform/win32/WinHeaders.h"

#include <string>

#include "platform/win32/Win32Trace.h"

namespace ordovan {

inline HMODULE LoadSystemLibrary(const char* name) {
  std::string folder(MAX_PATH, '\0');
  UINT n = ::GetSystemDirectoryA(folder.data(), static_cast<UINT>(folder.size()));
  if (n >= folder.size()) {
    // Longer than MAX_PATH: n is the size it needs, NUL included.
    folder.assign(n, '\0');
    n = ::GetSystemDirectoryA(folder.data(), static_cast<UINT>(folder.size()));
    if (n >= folder.size()) return nullptr;
  }
  if (n == 0) {
    TraceFailure("GetSystemDirectoryA", name);
    return nullptr;
  }
  folder.resize(n);
  if (folder.back() != '\\') folder += '\\';
  HMODULE module = ::LoadLibraryA((folder + name).c_str());
  if (!module) TraceFailure("LoadLibraryA", name);
  return module;
}

// A function of a loaded DLL, as the type it is called through.
template <typename Fn>
Fn ProcOf(HMODULE module, const char* name) {
  return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)))
                : nullptr;
}

}  // namespace ordovan
