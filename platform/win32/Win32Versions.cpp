#include "platform/win32/Win32Versions.h"

#include "platform/win32/SystemLibrary.h"
#include "platform/win32/Win32Trace.h"

#include <algorithm>
#include <vector>

namespace ordovan {

namespace {
using GetFileVersionInfoSizeAFn = DWORD(WINAPI*)(LPCSTR, LPDWORD);
using GetFileVersionInfoAFn = BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPVOID);
using VerQueryValueAFn = BOOL(WINAPI*)(LPCVOID, LPCSTR, LPVOID*, PUINT);
}  // namespace

Win32Versions::~Win32Versions() {
  if (module_) ::FreeLibrary(static_cast<HMODULE>(module_));
}

bool Win32Versions::Load() {
  if (!loaded_) {
    loaded_ = true;
    HMODULE version = LoadSystemLibrary("version.dll");
    module_ = version;
    sizeFn_ = ProcOf<void*>(version, "GetFileVersionInfoSizeA");
    infoFn_ = ProcOf<void*>(version, "GetFileVersionInfoA");
    queryFn_ = ProcOf<void*>(version, "VerQueryValueA");
    // Without them every file reads as one without a version resource.
    if (version && !(sizeFn_ && infoFn_ && queryFn_))
      TraceFailure("GetProcAddress", "version.dll");
  }
  return sizeFn_ && infoFn_ && queryFn_;
}

uint32_t Win32Versions::GetFileVersionInfoSizeA(const std::string& path) {
  if (!Load()) return 0;
  DWORD handle = 0;
  return reinterpret_cast<GetFileVersionInfoSizeAFn>(sizeFn_)(path.c_str(), &handle);
}

bool Win32Versions::GetFileVersionInfoA(const std::string& path, uint32_t length,
                                        std::string& buffer) {
  buffer.assign(length, '\0');
  if (length == 0 || !Load()) return false;
  return reinterpret_cast<GetFileVersionInfoAFn>(infoFn_)(path.c_str(), 0, length,
                                                          buffer.data()) != FALSE;
}

bool Win32Versions::VerQueryRootValue(const std::string& buffer, std::string& value) {
  if (buffer.empty() || !Load()) return false;
  // VerQueryValueA may convert the block in place, so it works on a copy.
  std::vector<char> block(buffer.begin(), buffer.end());
  void* p = nullptr;
  UINT len = 0;
  if (!reinterpret_cast<VerQueryValueAFn>(queryFn_)(block.data(), "\\", &p, &len) || p == nullptr)
    return false;
  // The length comes from the block itself; a damaged one may claim more
  // than the buffer holds, so no more than what lies inside it is taken.
  const char* at = static_cast<const char*>(p);
  const char* end = block.data() + block.size();
  if (at < block.data() || at >= end) return false;
  value.assign(at, std::min<size_t>(len, static_cast<size_t>(end - at)));
  return true;
}

}  // namespace ordovan
