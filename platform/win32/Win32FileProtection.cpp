/*
 * Answers SfcIsFileProtected through sfc.dll, loaded with the function looked up on the first
 * query and freed with the object.
 */
#include "platform/win32/Win32FileProtection.h"

#include "platform/win32/SystemLibrary.h"

#include "platform/win32/WinText.h"

namespace ordovan {

namespace {
using SfcIsFileProtectedFn = BOOL(WINAPI*)(HANDLE, LPCWSTR);
}

Win32FileProtection::~Win32FileProtection() {
  if (module_) ::FreeLibrary(static_cast<HMODULE>(module_));
}

bool Win32FileProtection::SfcIsFileProtected(const std::string& path, uint32_t& lastError) {
  // Tried only once: a missing DLL or function is not looked for again.
  if (!loaded_) {
    loaded_ = true;
    HMODULE sfc = LoadSystemLibrary("sfc.dll");
    module_ = sfc;
    function_ = ProcOf<void*>(sfc, "SfcIsFileProtected");
  }
  if (!function_) {
    lastError = module_ ? ERROR_PROC_NOT_FOUND : ERROR_MOD_NOT_FOUND;
    return false;
  }
  const std::wstring wide = ToWide(path);
  ::SetLastError(ERROR_SUCCESS);
  const BOOL result = reinterpret_cast<SfcIsFileProtectedFn>(function_)(nullptr, wide.c_str());
  // Cleared before the call, the error is the call's own.
  lastError = ::GetLastError();
  return result != FALSE;
}

}  // namespace ordovan
