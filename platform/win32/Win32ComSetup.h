// The setup toolkit: DLL/OCX self-registration, type-library registration
// and start-menu shortcuts, on the plain Win32 and OLE calls.
#pragma once

#include "platform/Ports.h"

namespace ordovan {

class Win32ComSetup : public SetupToolkitPort {
 public:
  Win32ComSetup() = default;
  // 0 success, 5 access denied, anything else failure.
  int16_t DLLSelfRegister(const std::string& path) override;
  // 0 success.
  int16_t RegisterTLB(const std::string& path) override;
  int32_t CreateShellLink(const std::string& group, const std::string& name,
                           const std::string& target, const std::string& arguments,
                           bool privateGroup, const std::string& parent,
                           const std::string& programsFolder) override;
};

}  // namespace ordovan
