// A product laid out on the in-memory machine, and one run of the program
// on it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "startup/Session.h"
#include "sim/FakeMachine.h"

namespace ordovan::test {

// The tests run on the in-memory machine.
using namespace ordovan::sim;

inline constexpr const char* kProgram = "C:\\PROD\\APP";
inline constexpr const char* kLog = "C:\\PROD\\APP\\install\\ordlog.DBG";

// KOZPONT.DEF text from fields by number (1-based), with its line end.
std::string CentralText(const std::map<int, std::string>& fields);

struct Product {
  std::map<int, std::string> fields{
      {10, "Ordovan Demo"}, {12, "TERM"}, {20, "TERMAPP"}, {21, "KOZOS"}, {22, "-x"}};
  std::vector<std::string> installList;  // lines of INSTALL.LST; none: no list
  bool withList = true;
  std::string terminalVersion = "1.0.0";
};

// Lays KOZPONT.DEF (and its INSTALL copy), INSTALL.LST, zorv.ver and the
// main program into C:\PROD\APP.
void LayProduct(FakeMachine& m, const Product& p);
// The same in another program folder.
void LayProductAt(FakeMachine& m, const Product& p, const std::string& program);

struct Outcome {
  bool ended = false;     // the process ended through EndProcess
  int32_t code = 0;       // its code, or what Main returned
  std::vector<std::string> log;  // lines of the run log without their stamps
};

// One run of the program; the machine keeps its state for the next run.
Outcome RunProgram(FakeMachine& m, const std::string& commandLine = "");
// The same on a platform made of the machine's ports (some may be swapped),
// with the machine's command line as it stands.
Outcome RunOn(FakeMachine& m, Platform& platform);

// Lines of a CR LF text file without their time stamps ("yyyy.mm.dd hh:mm:ss - ").
std::vector<std::string> LogTexts(FakeMachine& m);

}  // namespace ordovan::test
