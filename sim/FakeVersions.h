// The versions port of the in-memory machine: a file's version resource
// as the version functions give it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/VersionsPort.h"
#include "sim/MachineCore.h"

namespace ordovan::sim {

// The version resource block of a file with that file version (a
// VS_VERSIONINFO with its root VS_FIXEDFILEINFO), as GetFileVersionInfoA
// gives it.
std::string MakeVersionResource(uint16_t major, uint16_t minor, uint16_t build, uint16_t revision);

class FakeVersions : protected MachinePart, public VersionsPort {
 public:
  explicit FakeVersions(FakeMachine& machine) : MachinePart(machine) {}

  uint32_t GetFileVersionInfoSizeA(const std::string& path) override;
  bool GetFileVersionInfoA(const std::string& path, uint32_t length, std::string& buffer) override;
  bool VerQueryRootValue(const std::string& buffer, std::string& value) override;
};

}  // namespace ordovan::sim
