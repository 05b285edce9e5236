/*
 * Gives setup three services, each answering with a small number: registering a COM server DLL,
 * registering a type library, and adding a shortcut under the Programs menu. DLLSelfRegister loads
 * the DLL, calls its DllRegisterServer export and turns a load failure, a missing export or a
 * failed HRESULT into a code. RegisterTLB loads the library with registration asked for.
 * fCreateShellLink hands its arguments to the shell-links code and drops the parent.
 */
#include "platform/win32/Win32SetupToolkit.h"

#include <windows.h>
#include <oleauto.h>

#include <vector>

#include "platform/win32/Win32ShellLinks.h"

namespace ordovan {

namespace {

constexpr int16_t kOk = 0;
constexpr int16_t kAccessDenied = 5;
constexpr int16_t kLoadFailed = 1;
constexpr int16_t kNoEntryPoint = 2;
constexpr int16_t kRegisterFailed = 3;

using DllRegisterServerFn = HRESULT(STDAPICALLTYPE*)();

// Converts from the ANSI code page. With length -1, n counts the closing NUL, so "C:\a" gives n =
// 5. When the conversion fails, the result is a single NUL, which is an empty wide string.
std::vector<wchar_t> Wide(const std::string& ansi) {
  int n = ::MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, nullptr, 0);
  std::vector<wchar_t> wide(n > 0 ? static_cast<size_t>(n) : 1, L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, wide.data(), n);
  return wide;
}

}  // namespace

int16_t Win32SetupToolkit::DLLSelfRegister(const std::string& path) {
  // No message box from the loader about a missing dependency.
  const UINT oldMode = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // The server's own folder serves its imports, as with regsvr32: a server
  // that needs a DLL lying beside it loads wherever the program runs from.
  HMODULE module = ::LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  // Read straight after the load, before any other call can change the thread's last error.
  const DWORD loadError = module ? ERROR_SUCCESS : ::GetLastError();
  ::SetErrorMode(oldMode);
  // A refused load answers kAccessDenied; any other load failure answers kLoadFailed.
  if (!module) return loadError == ERROR_ACCESS_DENIED ? kAccessDenied : kLoadFailed;

  // Stays kNoEntryPoint when the DLL has no DllRegisterServer export.
  int16_t result = kNoEntryPoint;
  auto fn = reinterpret_cast<DllRegisterServerFn>(
      reinterpret_cast<void*>(::GetProcAddress(module, "DllRegisterServer")));
  if (fn) {
    const HRESULT hr = fn();
    // Any success HRESULT counts as kOk. Both access-denied forms map to kAccessDenied, and every
    // other failure to kRegisterFailed.
    if (SUCCEEDED(hr))
      result = kOk;
    else if (hr == E_ACCESSDENIED || hr == HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED))
      result = kAccessDenied;
    else
      result = kRegisterFailed;
  }
  ::FreeLibrary(module);
  return result;
}

int16_t Win32SetupToolkit::RegisterTLB(const std::string& path) {
  std::vector<wchar_t> wide = Wide(path);
  ITypeLib* lib = nullptr;
  // LoadTypeLibEx registers only when asked to.
  const HRESULT hr = ::LoadTypeLibEx(wide.data(), REGKIND_REGISTER, &lib);
  // The registration outlives the interface, so the library is released at once, whether or not
  // the call succeeded.
  if (lib) lib->Release();
  return SUCCEEDED(hr) ? kOk : kRegisterFailed;
}

int32_t Win32SetupToolkit::fCreateShellLink(const std::string& group, const std::string& name,
                                            const std::string& target,
                                            const std::string& arguments, bool privateGroup,
                                            const std::string& /*parent*/) {
  // The parent argument is not used.
  return CreateShellLinkInPrograms(group, name, target, arguments, privateGroup);
}

}  // namespace ordovan
