#include "platform/win32/Win32ComSetup.h"

#include "platform/win32/WinHeaders.h"

#include "platform/win32/ComLibraries.h"
#include "platform/win32/Win32ShellLinks.h"
#include "platform/win32/WinText.h"

namespace ordovan {

namespace {

constexpr int16_t kOk = 0;
constexpr auto kAccessDenied = static_cast<int16_t>(kErrorAccessDenied);
constexpr int16_t kLoadFailed = 1;
constexpr int16_t kNoEntryPoint = 2;
constexpr int16_t kRegisterFailed = 3;

using DllRegisterServerFn = HRESULT(STDAPICALLTYPE*)();

}  // namespace

int16_t Win32ComSetup::DLLSelfRegister(const std::string& path) {
  // A server registers inside a COM apartment, as under regsvr32.
  com::EnterApartment();
  // No message box from the loader about a missing dependency.
  const UINT oldMode = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // The server's own folder serves its imports, as with regsvr32: a server
  // that needs a DLL lying beside it loads wherever the program runs from.
  HMODULE module = ::LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  const DWORD loadError = module ? ERROR_SUCCESS : ::GetLastError();
  ::SetErrorMode(oldMode);
  if (!module) return loadError == ERROR_ACCESS_DENIED ? kAccessDenied : kLoadFailed;

  int16_t result = kNoEntryPoint;
  auto fn = reinterpret_cast<DllRegisterServerFn>(
      reinterpret_cast<void*>(::GetProcAddress(module, "DllRegisterServer")));
  if (fn) {
    const HRESULT hr = fn();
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

int16_t Win32ComSetup::RegisterTLB(const std::string& path) {
  const std::wstring wide = ToWide(path);
  ITypeLib* lib = nullptr;
  // LoadTypeLibEx registers only when asked to.
  const HRESULT hr = com::LoadTypeLibEx(wide.c_str(), REGKIND_REGISTER, &lib);
  if (lib) lib->Release();
  if (SUCCEEDED(hr)) return kOk;
  // The registry refused the entries: missing rights.
  if (hr == TYPE_E_REGISTRYACCESS || hr == E_ACCESSDENIED ||
      hr == HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED))
    return kAccessDenied;
  return kRegisterFailed;
}

// The folder is the caller's programsFolder; privateGroup and parent only
// name it the toolkit's way (see the port).
int32_t Win32ComSetup::CreateShellLink(const std::string& group, const std::string& name,
                                       const std::string& target, const std::string& arguments,
                                       bool /*privateGroup*/, const std::string& /*parent*/,
                                       const std::string& programsFolder) {
  return CreateShellLinkIn(programsFolder, group, name, target, arguments);
}

}  // namespace ordovan
