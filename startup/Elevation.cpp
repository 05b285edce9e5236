// Administrator rights for standard users on Windows Vista and later: at
// the first step that fails only for lack of rights, the program starts
// itself elevated once, waits, and carries out as the original user the
// finish that the elevated instance hands back. The main program is never
// started elevated: an elevated program sees other mapped drives and
// leaves files the user cannot change.
#include "core/Paths.h"
#include "core/Run.h"
#include "core/Text.h"
#include "core/Texts.h"
#include "startup/Startup.h"
#include "startup/Unattended.h"

namespace ordovan {

namespace {

// Carries out what the elevated instance handed back. Does not return.
[[noreturn]] void CarryOutHandover(Run& run, Handover what, int32_t nCode) {
  switch (what) {
    case Handover::StartMain:
      // The elevated instance logged the start; this one makes it.
      StartMainProgram(run);
      break;
    case Handover::Restart:
      // The elevated instance wrote the restart marker and logged the exit.
      run.pf.windows.SetRestartText(run.A(tx::RestartLead) + run.A(tx::RestartNtTail));
      run.pf.windows.ShowRestartWindowModal();
      break;
    case Handover::End:
      break;
  }
  EndProgram(run, nCode);
}

void AskForRights(Run& run) {
  run.pf.system.DebugTrace("ORDOVAN: administrator rights needed, asking once");
  // A marker list that this changed run has written already would make the
  // elevated run an unchanged one: no start-menu rebuild, no uninstall
  // entry, and the error box instead of the repair. It is taken away for the
  // elevated run, which writes it itself, and put back if no answer comes.
  const std::string marker = MarkerList(run);
  const bool markerTaken =
      run.st.ListChanged && FileExists(run, marker) && run.pf.files.DeleteFile(marker);
  // The elevated instance must pass the instance test while this one waits.
  run.pf.system.ReleaseInstanceMark();
  int32_t status = 0;
  const ElevationResult result = run.pf.processes.StartElevatedAndWait(
      std::string(kElevatedSwitch) + " " + run.pf.system.CommandLine(), status);
  Handover what;
  int32_t code = 0;
  if (result == ElevationResult::Done && DecodeHandover(status, what, code))
    CarryOutHandover(run, what, code);
  // Declined, not started, or ended without an answer (another instance
  // was found, or it failed): this run goes on as one without rights.
  TraceIgnored(run, result == ElevationResult::Declined ? "elevation declined"
                                                        : "no answer from the elevated instance");
  run.pf.system.AnotherInstanceRunning();  // claims the mark again
  if (markerTaken) {
    const std::string list = JoinPath(run.ProgramFolder(), "INSTALL\\INSTALL.LST");
    if (!run.pf.files.CopyFile(list, marker, false)) TraceIgnored(run, "marker list not put back");
  }
}

}  // namespace

bool TakeFirstWord(std::string& sCommandLine, const std::string& word) {
  size_t start = sCommandLine.find_first_not_of(' ');
  if (start == std::string::npos) return false;
  if (UpperCp1250(sCommandLine.substr(start, word.size())) != word) return false;
  size_t end = start + word.size();
  if (end < sCommandLine.size() && sCommandLine[end] != ' ') return false;
  if (end < sCommandLine.size()) ++end;  // the one blank that separates it
  sCommandLine = sCommandLine.substr(0, start) + sCommandLine.substr(end);
  return true;
}

bool TakeElevatedSwitch(std::string& sCommandLine) {
  return TakeFirstWord(sCommandLine, kElevatedSwitch);
}

std::string ArgumentsOfRun(Run& run) {
  std::string line = run.pf.system.CommandLine();
  TakeElevatedSwitch(line);
  TakeUnattendedSwitch(line);
  return line;
}

void SetUpRightsRequest(Run& run) {
  // A deployment tool runs with the rights it has: no prompt.
  if (run.elevatedInstance || run.st.Unattended) return;
  const OsVersionRecord v = GetOsVersion(run);
  if (v.PlatformId != 2 || v.MajorVersion < 6) return;
  if (!run.pf.system.RunsWithLimitedToken()) return;
  run.rightsRequest = [&run] { AskForRights(run); };
}

}  // namespace ordovan
