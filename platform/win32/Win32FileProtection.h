// The file protection port on SFC.dll, loaded from the system folder when
// first asked: Windows 95, 98, Me and NT 4.0 have no SfcIsFileProtected.
#pragma once

#include "platform/Ports.h"

namespace ordovan {

class Win32FileProtection : public FileProtectionPort {
 public:
  Win32FileProtection() = default;
  Win32FileProtection(const Win32FileProtection&) = delete;
  Win32FileProtection& operator=(const Win32FileProtection&) = delete;
  ~Win32FileProtection() override;
  bool SfcIsFileProtected(const std::string& path, uint32_t& lastError) override;

 private:
  void* module_ = nullptr;
  void* function_ = nullptr;
  bool loaded_ = false;
};

}  // namespace ordovan
