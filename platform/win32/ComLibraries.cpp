#include "platform/win32/ComLibraries.h"

#include "platform/win32/SystemLibrary.h"
#include "platform/win32/Win32Trace.h"

namespace ordovan::com {

namespace {

using CoInitializeFn = HRESULT(WINAPI*)(void*);
using CoCreateInstanceFn = HRESULT(WINAPI*)(REFCLSID, IUnknown*, DWORD, REFIID, void**);
using CoTaskMemFreeFn = void(WINAPI*)(void*);
using LoadTypeLibExFn = HRESULT(WINAPI*)(const wchar_t*, REGKIND, ITypeLib**);
using ShellExecuteExAFn = BOOL(WINAPI*)(SHELLEXECUTEINFOA*);

// A DLL loaded once, on first use; the process keeps it.
class Library {
 public:
  explicit Library(const char* name) : name_(name) {}
  template <typename Fn>
  Fn Proc(const char* proc) {
    // Only the run's thread registers, makes shortcuts or asks for rights.
    if (!tried_) {
      module_ = LoadSystemLibrary(name_);
      tried_ = true;
    }
    Fn fn = ProcOf<Fn>(module_, proc);
    if (module_ && !fn) TraceFailure("GetProcAddress", proc);
    return fn;
  }

 private:
  const char* name_;
  HMODULE module_ = nullptr;
  bool tried_ = false;
};

Library ole32("ole32.dll");
Library oleaut32("oleaut32.dll");
Library shell32("shell32.dll");

}  // namespace

bool EnterApartment() {
  thread_local int state = 0;  // 0 not tried, 1 usable, -1 not usable
  if (state == 0) {
    auto init = ole32.Proc<CoInitializeFn>("CoInitialize");
    const HRESULT hr = init ? init(nullptr) : E_FAIL;
    // Already entered in another model: COM is usable all the same.
    state = (SUCCEEDED(hr) || hr == RPC_E_CHANGED_MODE) ? 1 : -1;
    if (init && state < 0) TraceFailedResult("CoInitialize", nullptr, hr);
  }
  return state == 1;
}

HRESULT CreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                       void** object) {
  *object = nullptr;
  if (!EnterApartment()) return E_FAIL;
  auto fn = ole32.Proc<CoCreateInstanceFn>("CoCreateInstance");
  return fn ? fn(clsid, outer, context, iid, object) : E_FAIL;
}

void TaskMemFree(void* memory) {
  if (!memory) return;
  if (auto fn = ole32.Proc<CoTaskMemFreeFn>("CoTaskMemFree")) fn(memory);
}

HRESULT LoadTypeLibEx(const wchar_t* file, REGKIND kind, ITypeLib** lib) {
  *lib = nullptr;
  EnterApartment();
  auto fn = oleaut32.Proc<LoadTypeLibExFn>("LoadTypeLibEx");
  return fn ? fn(file, kind, lib) : E_FAIL;
}

BOOL ShellExecuteExA(SHELLEXECUTEINFOA* info) {
  // The shell may hand the verb to COM objects of its own.
  EnterApartment();
  auto fn = shell32.Proc<ShellExecuteExAFn>("ShellExecuteExA");
  if (!fn) {
    ::SetLastError(ERROR_PROC_NOT_FOUND);
    return FALSE;
  }
  return fn(info);
}

}  // namespace ordovan::com
