// Start-up of a run: instance test, operating-system gate, switches and the
// run initialisation of the check window.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Ports.h"

namespace ordovan {

class Run;

// The program: instance test, OS gate, the run. Returns the process's exit
// code when the run did not end the process itself.
int32_t Main(Run& run);
// The check window's initialisation: the whole run.
void StartRun(Run& run);

int32_t OsCodeOf(const OsVersionRecord& v);
int32_t GetOsCode(Run& run);
std::string ServicePackOf(const std::string& servicePackText);
std::string GetServicePack(Run& run);
// The time of day in seconds since midnight, single precision.
float SecondsSinceMidnight(const LocalTime& t);

struct Switches {
  bool Req = false, R = false, V = false, H = false;
  std::string CommandRest;
};
// Reads REQ, R, V, H from a command line and strips them.
Switches ParseSwitches(const std::string& commandLine);

}  // namespace ordovan
