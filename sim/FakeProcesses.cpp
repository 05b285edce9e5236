/*
 * Records the process calls. Failures and the elevation prompt follow the test's settings, and
 * ending the process is turned into an exception.
 */
#include "sim/FakeProcesses.h"

#include "sim/FakeMachine.h"

namespace ordovan::sim {

bool FakeProcesses::Start(const std::string& cmd, ShowState show) {
  // A failed start records nothing.
  if (m_.Fails() || startFails) return false;
  started.push_back({cmd, show, m_.currentFolder});
  return true;
}

void FakeProcesses::EndProcess(int32_t code) {
  endedWith = code;
  // The throw unwinds the caller, so no code after EndProcess runs.
  m_.repairLockHeld = false;  // the process's handles close
  throw ProgramEnded{code};
}

ElevationResult FakeProcesses::StartElevatedAndWait(const std::string& program,
                                                    const std::string& parameters,
                                                    int32_t& exitCode) {
  elevationRequests.push_back(parameters);
  elevatedPrograms.push_back(program);
  // Declined or Failed returns before elevatedRun, leaving exitCode untouched. Done without an
  // elevatedRun gives Failed.
  if (elevationAnswer != ElevationResult::Done) return elevationAnswer;
  if (!elevatedRun) return ElevationResult::Failed;
  exitCode = elevatedRun(parameters);
  return ElevationResult::Done;
}

}  // namespace ordovan::sim
