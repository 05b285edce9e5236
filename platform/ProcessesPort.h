// The processes port: starting programs, the rights request, the end of
// the process.
#pragma once

#include <cstdint>
#include <string>

namespace ordovan {

enum class ShowState { NormalFocus, MinimizedFocus, Hidden };

struct ProgramEnded {
  int32_t code;
};

enum class ElevationResult { Done, Declined, Failed };

class ProcessesPort {
 public:
  virtual ~ProcessesPort() = default;
  // Starts a command line without waiting; the current folder is the
  // working folder. False when it could not be started.
  virtual bool Start(const std::string& commandLine, ShowState show) = 0;
  // Ends the process with the code as exit status. Does not return.
  [[noreturn]] virtual void EndProcess(int32_t code) = 0;
  // Starts this program's file again with administrator rights
  // (ShellExecuteEx, verb "runas") with the given argument text, in the current folder, and
  // waits for it to end. Done: it ran, exitCode is its exit status.
  // Declined: the user refused the elevation prompt. Failed: it could not
  // be started, or its exit status could not be read.
  // program is the program file to start (the logic names it by its
  // final path, so that the elevated copy runs from what it checks).
  virtual ElevationResult StartElevatedAndWait(const std::string& program,
                                               const std::string& parameters,
                                               int32_t& exitCode) = 0;
};

}  // namespace ordovan
