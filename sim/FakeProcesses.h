// The processes port of the in-memory machine: what was started, the
// rights requests, the end of the process.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ProcessesPort.h"
#include "sim/MachineCore.h"

namespace ordovan::sim {

struct StartedProcess {
  std::string CommandLine;
  ShowState Show = ShowState::NormalFocus;
  std::string CurrentFolder;
};

class FakeProcesses : protected MachinePart, public ProcessesPort {
 public:
  explicit FakeProcesses(FakeMachine& machine) : MachinePart(machine) {}

  std::vector<StartedProcess> started;
  bool startFails = false;  // no process can be started
  std::optional<int32_t> endedWith;
  // What the elevation prompt does: Done runs elevatedRun (the elevated
  // instance on this machine; its result is the exit status), Declined and
  // Failed return at once. The parameters of every request are recorded,
  // and the program file of each beside them.
  ElevationResult elevationAnswer = ElevationResult::Done;
  std::function<int32_t(const std::string& parameters)> elevatedRun;
  std::vector<std::string> elevationRequests;
  std::vector<std::string> elevatedPrograms;

  bool Start(const std::string& commandLine, ShowState show) override;
  // Throws ProgramEnded{code}, which the tests' runner catches.
  [[noreturn]] void EndProcess(int32_t code) override;
  ElevationResult StartElevatedAndWait(const std::string& program, const std::string& parameters,
                                       int32_t& exitCode) override;
};

}  // namespace ordovan::sim
