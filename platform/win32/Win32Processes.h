#pragma once

#include <functional>

#include "platform/win32/WinHeaders.h"
#include "platform/Ports.h"

namespace ordovan {

class Win32Processes : public ProcessesPort {
 public:
  bool Start(const std::string& commandLine, ShowState show) override;
  [[noreturn]] void EndProcess(int32_t code) override;
  // Called before the process ends (the windows finish what they draw).
  void SetBeforeEnd(std::function<void()> beforeEnd) { beforeEnd_ = std::move(beforeEnd); }
  // Runs before another program is started (the main program, a server,
  // the elevated instance).
  void SetBeforeStart(std::function<void()> beforeStart) {
    beforeStart_ = std::move(beforeStart);
  }
  ElevationResult StartElevatedAndWait(const std::string& program, const std::string& parameters,
                                       int32_t& exitCode) override;

 private:
  std::function<void()> beforeEnd_;
  std::function<void()> beforeStart_;
};

}  // namespace ordovan
