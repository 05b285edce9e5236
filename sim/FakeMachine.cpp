/*
 * Builds the default machine that the tests start from. Every part gets this machine, and the
 * constructor seeds the folders, registry values and current folder that the logic expects to
 * find.
 */
#include "sim/FakeMachine.h"

namespace ordovan::sim {

FakeMachine::FakeMachine()
    : FakeSystem(*this),
      FakeSecurity(*this),
      FakeFiles(*this),
      FakeRegistry(*this),
      FakeVersions(*this),
      FakeProcesses(*this),
      FakeShell(*this),
      FakeWindows(*this) {
  // The arguments go to the system part as given; the header's XP description rests on them.
  SetOs(2, 5, 1, "Service Pack 3");
  AddFolder("C:\\WINDOWS\\system32");
  AddFolder("C:\\Program Files\\Common Files");
  AddFolder("C:\\PROD\\APP\\INSTALL");
  SetReg(kHkeyLocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "CommonFilesDir",
         "C:\\Program Files\\Common Files");
  const std::string sf = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  // The Programs shell folders take the machine's own programs-folder fields as they stand at
  // construction.
  SetReg(kHkeyLocalMachine, sf, "Common Programs", programsFolderCommon);
  SetReg(kHkeyLocalMachine, sf, "Common DeskTop",
         "C:\\Documents and Settings\\All Users\\Desktop");
  SetReg(kHkeyCurrentUser, sf, "Programs", programsFolderPrivate);
  SetReg(kHkeyCurrentUser, sf, "Desktop", "C:\\WINDOWS\\Desktop");
  currentFolder = "C:\\PROD\\APP";
}

Platform FakeMachine::platform() {
  // The same machine fills all twelve places, so every port reaches this one object and its shared
  // state.
  return Platform{*this, *this, *this, *this, *this, *this,
                  *this, *this, *this, *this, *this, *this};
}

}  // namespace ordovan::sim
