// The versions port: a file's raw version resource.
#pragma once

#include <cstdint>
#include <string>

namespace ordovan {

class VersionsPort {
 public:
  virtual ~VersionsPort() = default;
  virtual uint32_t GetFileVersionInfoSizeA(const std::string& path) = 0;
  // Fills buffer (resized to length) with the file's version resource.
  virtual bool GetFileVersionInfoA(const std::string& path, uint32_t length,
                                   std::string& buffer) = 0;
  // VerQueryValueA(buffer, "\\"): the bytes of the root block.
  virtual bool VerQueryRootValue(const std::string& buffer, std::string& value) = 0;
};

}  // namespace ordovan
