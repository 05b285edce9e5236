// The versions port on Version.dll (GetFileVersionInfoSizeA,
// GetFileVersionInfoA, VerQueryValueA with the root block "\").
#pragma once

#include "platform/Ports.h"

namespace ordovan {

class Win32Versions : public VersionsPort {
 public:
  Win32Versions() = default;
  uint32_t GetFileVersionInfoSizeA(const std::string& path) override;
  bool GetFileVersionInfoA(const std::string& path, uint32_t length, std::string& buffer) override;
  bool VerQueryRootValue(const std::string& buffer, std::string& value) override;
};

}  // namespace ordovan
