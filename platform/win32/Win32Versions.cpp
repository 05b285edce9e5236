#include "platform/win32/Win32Versions.h"

#include <windows.h>

#include <vector>

namespace ordovan {

uint32_t Win32Versions::GetFileVersionInfoSizeA(const std::string& path) {
  DWORD handle = 0;
  return ::GetFileVersionInfoSizeA(path.c_str(), &handle);
}

bool Win32Versions::GetFileVersionInfoA(const std::string& path, uint32_t length,
                                        std::string& buffer) {
  buffer.assign(length, '\0');
  if (length == 0) return false;
  return ::GetFileVersionInfoA(path.c_str(), 0, length, buffer.data()) != FALSE;
}

bool Win32Versions::VerQueryRootValue(const std::string& buffer, std::string& value) {
  if (buffer.empty()) return false;
  // VerQueryValueA may convert the block in place, so it works on a copy.
  std::vector<char> block(buffer.begin(), buffer.end());
  void* p = nullptr;
  UINT len = 0;
  char root[] = "\\";
  if (!::VerQueryValueA(block.data(), root, &p, &len) || p == nullptr) return false;
  value.assign(static_cast<const char*>(p), len);
  return true;
}

}  // namespace ordovan
