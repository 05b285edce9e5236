// Administrator rights for standard users on Windows Vista and later: at
// the first step that fails only for lack of rights, the program starts
// itself elevated once, waits, and carries out as the original user the
// finish that the elevated instance hands back. The main program is never
// started elevated: an elevated program sees other mapped drives and
// leaves files the user cannot change.
//
// The elevated run is a trust boundary: it reads the product's definitions
// and runs its stored copies with administrator rights, so none of them may
// be a file that someone without those rights could have changed. The
// waiting instance asks only when its user can change none of them; the
// elevated instance checks again by the files' own security, and refuses
// to run when anyone else could.
#include <cstdlib>
#include <functional>
#include <set>

#include "components/ComponentPass.h"
#include "components/ListLine.h"
#include "components/PathMacros.h"
#include "components/Registration.h"
#include "core/Paths.h"
#include "core/Run.h"
#include "core/Text.h"
#include "core/Texts.h"
#include "core/WindowsVersion.h"
#include "startup/Elevation.h"
#include "startup/Finish.h"
#include "startup/Main.h"
#include "startup/Preparation.h"
#include "startup/Unattended.h"

namespace ordovan {

namespace {

// Carries out what the elevated instance handed back. Does not return.
[[noreturn]] void CarryOutHandover(Run& run, Handover what, int32_t code) {
  switch (what) {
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
  EndProgram(run, code);
}

using ChangeQuestion = std::function<Changeable(const std::string&)>;

// A folder that does not exist yet is made in the nearest one that does:
// that one decides who may put files there.
std::string NearestExisting(const ChangeQuestion& mayChange, std::string folder, Changeable& answer) {
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  answer = mayChange(folder);
  while (answer == Changeable::Missing) {
    const size_t cut = folder.find_last_of('\\');
    if (cut == std::string::npos || cut < 2) break;
    folder.resize(cut);
    answer = mayChange(folder);
  }
  return folder;
}

bool FoldersKnown(Run& run) { return !run.state.SystemFolder.empty() && !run.state.BaseFolder.empty(); }

// The first installed file that a run with raised rights would load or
// start (a registered server or type library), or its folder, that the
// question finds changeable; empty when there is none. Needs the run's
// folders, so only after the preparation has set them.
std::string FirstChangeableTarget(Run& run, const ChangeQuestion& mayChange) {
  std::set<std::string> asked;
  std::string found;
  ForEachLineOfThisSystem(run, [&](const ComponentLine& line) {
    if (!LoadsTheInstalledFile(line.Register)) return false;
    const std::string folder = ExpandFolderMacros(run, line.Folder);
    if (folder.find("$(") != std::string::npos) return false;  // the pass reports it
    if (asked.insert(UpperCp1250(folder)).second) {
      Changeable answer = Changeable::No;
      const std::string decides = NearestExisting(mayChange, folder, answer);
      if (answer == Changeable::Yes) {
        found = decides;
        return true;
      }
    }
    const std::string target = folder + line.FileName;
    if (asked.insert(UpperCp1250(target)).second && mayChange(target) == Changeable::Yes) {
      found = target;
      return true;
    }
    return false;
  });
  return found;
}

// The first of the files and folders that a run with raised rights reads or
// executes which the question finds changeable; empty when there is none.
// A folder that cannot be changed also keeps new files out of it, so files
// that do not exist pass. The installed files it would load are known only
// once the preparation has set the run's folders.
std::string FirstChangeable(Run& run, const ChangeQuestion& mayChange) {
  const std::string program = run.ProgramFolder();
  const std::string install = JoinPath(program, "INSTALL");
  const std::string fixed[] = {program,
                               run.platform.system.ModulePath(),
                               JoinPath(program, "KOZPONT.DEF"),
                               JoinPath(program, "TELEP.DEF"),
                               install,
                               JoinPath(install, "INSTALL.LST"),
                               JoinPath(install, "KOZPONT.DEF"),
                               JoinPath(install, "TELEP.DEF"),
                               JoinPath(install, "zorv.ver")};
  for (const std::string& path : fixed)
    if (mayChange(path) == Changeable::Yes) return path;
  // Every stored copy that the pass would copy on this system.
  std::set<std::string> asked;
  std::string found;
  ForEachLineOfThisSystem(run, [&](const ComponentLine& line) {
    const std::string stored = JoinPath(install, line.SourceName);
    if (!asked.insert(UpperCp1250(stored)).second) return false;
    if (mayChange(stored) == Changeable::Yes) found = stored;
    return !found.empty();
  });
  if (found.empty() && FoldersKnown(run)) found = FirstChangeableTarget(run, mayChange);
  return found;
}

ChangeQuestion ByTheUser(Run& run) {
  return [&run](const std::string& p) { return run.platform.system.UserMayChange(p); };
}

ChangeQuestion ByOthers(Run& run) {
  return [&run](const std::string& p) { return run.platform.system.OthersMayChange(p); };
}

std::string FirstChangeableByTheUser(Run& run) { return FirstChangeable(run, ByTheUser(run)); }

std::string FirstChangeableByOthers(Run& run) { return FirstChangeable(run, ByOthers(run)); }

// No answer: the waiting instance goes on as without rights.
[[noreturn]] void RefuseElevatedRun(Run& run, const std::string& changeable) {
  run.platform.system.DebugTrace("ORDOVAN: elevated run refused: others than administrators may change " +
                           changeable);
  run.platform.processes.EndProcess(0);
  std::abort();
}

void TraceRaisedRightsOver(Run& run, const std::string& changeable) {
  run.platform.system.DebugTrace(
      "ORDOVAN: running with administrator rights on files others may change: " + changeable);
}

void AskForRights(Run& run) {
  // What the user could change would run with the rights an administrator
  // grants: then no one is asked.
  const std::string changeable = FirstChangeableByTheUser(run);
  if (!changeable.empty()) {
    run.platform.system.DebugTrace("ORDOVAN: no request for administrator rights: the user may change " +
                             changeable);
    return;
  }
  run.platform.system.DebugTrace("ORDOVAN: administrator rights needed, asking once");
  // A marker list that this changed run has written already would make the
  // elevated run an unchanged one: no start-menu rebuild, no uninstall
  // entry, and the error box instead of the repair. It is taken away for the
  // elevated run, which writes it itself, and put back if no answer comes.
  const std::string marker = MarkerList(run);
  const bool markerTaken =
      run.state.ListChanged && FileExists(run, marker) && run.platform.files.DeleteFile(marker);
  // The elevated instance must pass the instance test while this one waits.
  run.platform.system.ReleaseInstanceMark();
  int32_t status = 0;
  const ElevationResult result = run.platform.processes.StartElevatedAndWait(
      std::string(kElevatedSwitch) + " " + run.platform.system.CommandLine(), status);
  Handover what;
  int32_t code = 0;
  if (result == ElevationResult::Done && DecodeHandover(status, what, code))
    CarryOutHandover(run, what, code);
  // Declined, not started, or ended without an answer (another instance
  // was found, or it failed): this run goes on as one without rights.
  TraceIgnored(run, result == ElevationResult::Declined ? "elevation declined"
                                                        : "no answer from the elevated instance");
  run.platform.system.AnotherInstanceRunning();  // claims the mark again
  if (markerTaken) {
    const std::string list = JoinPath(run.ProgramFolder(), "INSTALL\\INSTALL.LST");
    if (!run.platform.files.CopyFile(list, marker, false)) TraceIgnored(run, "marker list not put back");
  }
}

}  // namespace

bool TakeFirstWord(std::string& commandLine, const std::string& word) {
  size_t start = commandLine.find_first_not_of(' ');
  if (start == std::string::npos) return false;
  if (UpperCp1250(commandLine.substr(start, word.size())) != word) return false;
  size_t end = start + word.size();
  if (end < commandLine.size() && commandLine[end] != ' ') return false;
  if (end < commandLine.size()) ++end;  // the one blank that separates it
  commandLine = commandLine.substr(0, start) + commandLine.substr(end);
  return true;
}

bool TakeElevatedSwitch(std::string& commandLine) {
  return TakeFirstWord(commandLine, kElevatedSwitch);
}

std::string ArgumentsOfRun(Run& run) {
  std::string line = run.platform.system.CommandLine();
  TakeElevatedSwitch(line);
  TakeUnattendedSwitch(line);
  return line;
}

void SetUpRightsRequest(Run& run) {
  const OsVersionRecord v = GetOsVersion(run);
  if (!IsNT(v) || v.MajorVersion < 6) return;
  if (run.elevatedInstance) {
    // Checked before anything is read for the run or written: the files'
    // own security, since the token of the user who asked is not at hand.
    const std::string changeable = FirstChangeableByOthers(run);
    if (!changeable.empty()) RefuseElevatedRun(run, changeable);
    run.raisedRights = true;
    return;
  }
  switch (run.platform.system.ProcessToken()) {
    case TokenKind::Standard:
    case TokenKind::Limited:
      // A deployment tool runs with the rights it has: no prompt.
      if (!run.state.Unattended) run.rightsRequest = [&run] { AskForRights(run); };
      break;
    case TokenKind::Elevated:
    case TokenKind::Full: {
      // An administrator's or a deployment tool's run: it goes on whatever
      // the files' security, as deployments rely on it, but says so.
      const std::string changeable = FirstChangeableByOthers(run);
      if (!changeable.empty()) TraceRaisedRightsOver(run, changeable);
      run.raisedRights = true;
      break;
    }
    case TokenKind::None:
      break;
  }
}

void CheckInstalledFilesForRaisedRights(Run& run) {
  if (!run.raisedRights) return;
  const std::string changeable = FirstChangeableTarget(run, ByOthers(run));
  if (changeable.empty()) return;
  if (run.elevatedInstance) RefuseElevatedRun(run, changeable);
  TraceRaisedRightsOver(run, changeable);
}

}  // namespace ordovan
