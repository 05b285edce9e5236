// An in-memory Windows machine that implements every port, for the native
// unit and scenario tests and for ordovan-lint's dry run. Paths are
// case-insensitive as on Windows; texts are bytes in code page 1250.
//
// Each port is a part of its own with its knobs and records (sim/Fake*.h);
// the machine puts them together, so that a test sets up and looks at one
// machine.
#pragma once

#include "platform/Ports.h"
#include "sim/AnsiText.h"
#include "sim/FakeFiles.h"
#include "sim/FakeLocks.h"
#include "sim/FakeProcesses.h"
#include "sim/FakeRegistry.h"
#include "sim/FakeSecurity.h"
#include "sim/FakeShell.h"
#include "sim/FakeSystem.h"
#include "sim/FakeVersions.h"
#include "sim/FakeWindows.h"
#include "sim/MachineCore.h"

namespace ordovan::sim {

class FakeMachine : public MachineCore,
                    public FakeSystem,
                    public FakeSecurity,
                    public FakeLocks,
                    public FakeFiles,
                    public FakeRegistry,
                    public FakeVersions,
                    public FakeProcesses,
                    public FakeShell,
                    public FakeWindows {
 public:
  // An XP machine: C:\WINDOWS\, C:\WINDOWS\system32\, CommonFilesDir
  // C:\Program Files\Common Files, the program C:\PROD\APP\ORDOVAN.EXE.
  FakeMachine();
  FakeMachine(const FakeMachine&) = delete;
  // Everything set up and recorded, taken over from another machine.
  FakeMachine& operator=(const FakeMachine&) = default;
  Platform platform();
};

}  // namespace ordovan::sim
