#pragma once

#include "platform/win32/WinHeaders.h"
#include "platform/Ports.h"

namespace ordovan {

class Win32Processes : public ProcessesPort {
 public:
  bool Start(const std::string& commandLine, ShowState show) override;
  [[noreturn]] void EndProcess(int32_t code) override;
  ElevationResult StartElevatedAndWait(const std::string& parameters, int32_t& exitCode) override;
};

}  // namespace ordovan
