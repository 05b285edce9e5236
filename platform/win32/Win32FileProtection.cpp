#include "platform/win32/Win32FileProtection.h"

#include "platform/win32/SystemLibrary.h"

#include <vector>

namespace ordovan {

namespace {
using SfcIsFileProtectedFn = BOOL(WINAPI*)(HANDLE, LPCWSTR);
}

Win32FileProtection::~Win32FileProtection() {
  if (module_) ::FreeLibrary(static_cast<HMODULE>(module_));
}

bool Win32FileProtection::SfcIsFileProtected(const std::string& path, uint32_t& lastError) {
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
  // The name in UTF-16, ending in NUL, converted from the ANSI code page.
  int n = ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  std::vector<wchar_t> wide(n > 0 ? static_cast<size_t>(n) : 1, L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), n);
  ::SetLastError(ERROR_SUCCESS);
  const BOOL result = reinterpret_cast<SfcIsFileProtectedFn>(function_)(nullptr, wide.data());
  lastError = ::GetLastError();
  return result != FALSE;
}

}  // namespace ordovan
