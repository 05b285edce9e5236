#include "startup/End.h"

#include <cstdlib>
#include <string>

#include "core/RunLog.h"
#include "core/Texts.h"
#include "startup/Finish.h"

namespace ordovan {

void EndProgram(Run& run, int32_t code) {
  if (run.elevatedInstance) EndWithHandover(run, Handover::End, code);
  if (run.setup.Unattended) {
    const int32_t status = UnattendedExitStatus(run, code);
    WriteLog(run, run.Text(tx::ExitStatus) + std::to_string(status));
    // That line may have been the first the log refused.
    const int32_t last = UnattendedExitStatus(run, code);
    if (last != status) WriteLog(run, run.Text(tx::ExitStatus) + std::to_string(last));
    code = last;
  }
  run.platform.processes.EndProcess(code);
  // [[noreturn]] on a virtual function binds no override. A port whose
  // EndProcess came back would let the run go on past the point where it
  // was meant to end (past a refused KOZPONT.DEF, say): stop here instead.
  std::abort();
}

void EndWithHandover(Run& run, Handover what, int32_t code) {
  run.platform.processes.EndProcess(EncodeHandover(what, code));
  std::abort();
}

void EndRun(Run& run, const RunEnd& end) {
  switch (end.finish) {
    case Handover::StartMain:
      // The elevated instance logged the start; this one makes it.
      StartMainProgram(run);
      break;
    case Handover::Restart:
      // The elevated instance wrote the restart marker and logged the exit.
      run.platform.windows.SetRestartText(run.Text(tx::RestartLead) + run.Text(tx::RestartNtTail));
      run.platform.windows.ShowRestartWindowModal();
      break;
    case Handover::End:
      break;
  }
  EndProgram(run, end.code);
}

void EndIfEnding(Run& run, const Ending& ending) {
  if (ending) EndRun(run, *ending);
}

}  // namespace ordovan
