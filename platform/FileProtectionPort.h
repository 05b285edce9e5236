// The system's file protection.
#pragma once

#include <cstdint>
#include <string>

namespace ordovan {

class FileProtectionPort {
 public:
  virtual ~FileProtectionPort() = default;
  // SfcIsFileProtected(0, name): non-zero result, and the last error code.
  virtual bool SfcIsFileProtected(const std::string& path, uint32_t& lastError) = 0;
};

}  // namespace ordovan
