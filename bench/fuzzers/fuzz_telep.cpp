// TELEP.DEF: the start-menu rebuild of a first run and the shortcut refresh
// at the finish, both reading an arbitrary file, on the in-memory machine.
#include <cstdint>

#include "bench/fuzzers/FuzzSupport.h"
#include "shell/StartMenu.h"

using namespace ordovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Machine x;
  x.m.AddFolder(x.m.programsFolderCommon);
  x.m.AddFolder("C:\\Documents and Settings\\All Users\\Desktop");
  x.m.AddFile("C:\\PROD\\APP\\INSTALL\\KOZPONT.DEF",
              "1;2;3;4;5;6;7;8;9;Termek;11;TERM;13;14;15;16;17;18;19;TERMAPP;KOZOS;-x\r\n");
  x.m.AddFile("C:\\PROD\\APP\\KOZPONT.DEF",
              "1;2;3;4;5;6;7;8;9;Termek;11;TERM;13;14;15;16;17;18;19;TERMAPP;KOZOS;-x\r\n");
  x.m.AddFile("C:\\PROD\\APP\\INSTALL\\TELEP.DEF", fuzz::Text(data, size));
  x.m.AddFile("C:\\PROD\\APP\\TELEP.DEF", fuzz::Text(data, size));
  // Neither lets an error out.
  RebuildStartMenu(x.run);
  RefreshShortcutsAtFinish(x.run);
  return 0;
}
