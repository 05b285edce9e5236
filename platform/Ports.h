// The ports: everything the program's logic needs from Windows, as small
// abstract interfaces, one header each. The Win32 build implements them in
// platform/win32; the in-memory machine (sim/) implements them for the
// tests and the lint.
//
// Texts are byte strings in the machine's ANSI code page, as in the A-APIs.
// No port throws: failure comes back in the result.
#pragma once

#include "platform/ClockPort.h"
#include "platform/FileProtectionPort.h"
#include "platform/FilesPort.h"
#include "platform/LocksPort.h"
#include "platform/MachinePort.h"
#include "platform/ProcessesPort.h"
#include "platform/RegistryPort.h"
#include "platform/SecurityPort.h"
#include "platform/SetupToolkitPort.h"
#include "platform/ShellLinksPort.h"
#include "platform/VersionsPort.h"
#include "platform/WindowsPort.h"

namespace ordovan {

// All ports of one machine.
struct Platform {
  MachinePort& machine;
  ClockPort& clock;
  SecurityPort& security;
  LocksPort& locks;
  FilesPort& files;
  RegistryPort& registry;
  VersionsPort& versions;
  ProcessesPort& processes;
  SetupToolkitPort& toolkit;
  FileProtectionPort& protection;
  ShellLinksPort& links;
  WindowsPort& windows;
};

}  // namespace ordovan
