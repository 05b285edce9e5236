// The versions port on Version.dll (GetFileVersionInfoSizeA,
// GetFileVersionInfoA, VerQueryValueA with the root block "\"). The DLL is
// loaded from the system folder when first asked, not imported: imported,
// Windows would take a version.dll from the program's folder first.
#pragma once

#include "platform/Ports.h"

namespace ordovan {

class Win32Versions : public VersionsPort {
 public:
  Win32Versions() = default;
  Win32Versions(const Win32Versions&) = delete;
  Win32Versions& operator=(const Win32Versions&) = delete;
  ~Win32Versions() override;
  uint32_t GetFileVersionInfoSizeA(const std::string& path) override;
  bool GetFileVersionInfoA(const std::string& path, uint32_t length, std::string& buffer) override;
  bool VerQueryRootValue(const std::string& buffer, std::string& value) override;

 private:
  // False when version.dll or one of its functions is missing: then no
  // file has a version.
  bool Load();

  void* module_ = nullptr;
  void* sizeFn_ = nullptr;
  void* infoFn_ = nullptr;
  void* queryFn_ = nullptr;
  bool loaded_ = false;
};

}  // namespace ordovan
