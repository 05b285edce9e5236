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
#include <memory>
#include <set>

#include "components/ComponentPass.h"
#include "components/ListLine.h"
#include "components/PathMacros.h"
#include "components/Registration.h"
#include "core/Paths.h"
#include "core/Run.h"
#include "core/Text.h"
#include "core/Texts.h"
#include "core/Trust.h"
#include "core/WindowsVersion.h"
#include "startup/Elevation.h"
#include "startup/Finish.h"
#include "startup/Main.h"
#include "startup/Preparation.h"
#include "startup/Unattended.h"

namespace ordovan {

namespace {

bool FoldersKnown(Run& run) { return !run.setup.SystemFolder.empty() && !run.setup.BaseFolder.empty(); }

// The running program's file name, without its folder.
std::string ProgramFileName(const Run& run) {
  const std::string& file = run.setup.Paths.ProgramFile;
  return file.substr(file.find_last_of('\\') + 1);
}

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
std::string FirstChangeable(Run& run, const std::string& program, const ChangeQuestion& mayChange) {
  const ProductPaths paths = ProductPathsIn(program);
  const std::string& install = paths.InstallFolder;
  const std::string fixed[] = {program,
                               JoinPath(program, ProgramFileName(run)),
                               paths.CentralDefinition,
                               paths.IconDefinition,
                               install,
                               paths.ComponentList,
                               paths.InstallCentralDefinition,
                               paths.InstallIconDefinition,
                               paths.VersionFile};
  for (const std::string& path : fixed)
    if (mayChange(path) == Changeable::Yes) return path;
  // A link on the way that could be re-pointed would lead the run elsewhere.
  std::string link = FirstRepointable(run, program, mayChange);
  if (!link.empty()) return link;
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

// The program folder as the system resolves it (no junction, symbolic
// link, mount point, SUBST drive or short name on it); the folder as this
// run knows it when the system cannot tell.
std::string FinalProgramFolder(Run& run) {
  const std::string& folder = run.setup.Paths.ProgramFolder;
  const std::unique_ptr<FileHold> hold = run.platform.security.HoldFolder(folder);
  const std::string final = hold ? hold->HeldPath() : "";
  return final.empty() ? folder : final;
}

// No answer: the waiting instance goes on as without rights.
[[noreturn]] void RefuseElevatedRun(Run& run, const std::string& reason) {
  run.platform.machine.DebugTrace("ORDOVAN: elevated run refused: " + reason);
  run.platform.processes.EndProcess(0);
  std::abort();
}

std::string OthersMayChangeReason(const std::string& changeable) {
  return "others than administrators may change " + changeable;
}

void TraceRaisedRightsOver(Run& run, const std::string& changeable) {
  run.platform.machine.DebugTrace(
      "ORDOVAN: running with administrator rights on files others may change: " + changeable);
}

// The elevated instance keeps the program folder and INSTALL open against
// rename and delete for its whole run, and runs only from their own paths:
// started through a junction or link, it would check one folder and, once
// the link is re-pointed, use another. The reason it refuses; empty when
// it may go on.
std::string HoldCheckedFolders(Run& run) {
  const ProductPaths& paths = run.setup.Paths;
  const std::string& program = paths.ProgramFolder;
  for (const std::string& folder : {program, paths.InstallFolder}) {
    std::unique_ptr<FileHold> hold = run.platform.security.HoldFolder(folder);
    if (!hold) return "cannot hold " + folder;
    const std::string held = hold->HeldPath();
    if (held.empty() || UpperCp1250(held) != UpperCp1250(folder))
      return "not started by the folder's own path: " + folder + " is " +
             (held.empty() ? "unknown" : held);
    run.trustHolds.push_back(std::move(hold));
  }
  const std::string link = FirstRepointable(run, program, ByOthers(run));
  if (!link.empty()) return "others than administrators may re-point " + link;
  return "";
}

Ending AskForRights(Run& run) {
  // What the user could change would run with the rights an administrator
  // grants: then no one is asked.
  // The elevated instance is started from the folder's own path: what the
  // user's junction or link leads to now is what it checks and uses.
  const std::string program = FinalProgramFolder(run);
  const std::string changeable = FirstChangeable(run, program, ByTheUser(run));
  if (!changeable.empty()) {
    run.platform.machine.DebugTrace("ORDOVAN: no request for administrator rights: the user may change " +
                             changeable);
    return std::nullopt;
  }
  run.platform.machine.DebugTrace("ORDOVAN: administrator rights needed, asking once");
  // A marker list that this changed run has written already would make the
  // elevated run an unchanged one: no start-menu rebuild, no uninstall
  // entry, and the error box instead of the repair. It is taken away for the
  // elevated run, which writes it itself, and put back if no answer comes.
  const std::string marker = MarkerList(run);
  const bool markerTaken =
      run.tally.ListChanged() && FileExists(run, marker) && run.platform.files.DeleteFile(marker);
  // The elevated instance must pass the instance test while this one waits.
  run.platform.locks.ReleaseInstanceMark();
  int32_t status = 0;
  const ElevationResult result = run.platform.processes.StartElevatedAndWait(
      JoinPath(program, ProgramFileName(run)),
      std::string(kElevatedSwitch) + " " + run.platform.machine.CommandLine(), status);
  Handover what;
  int32_t code = 0;
  // The elevated instance did the run: this one only carries out its answer.
  if (result == ElevationResult::Done && DecodeHandover(status, what, code))
    return RunEnd{what, code};
  // Declined, not started, or ended without an answer (another instance
  // was found, or it failed): this run goes on as one without rights.
  TraceIgnored(run, result == ElevationResult::Declined ? "elevation declined"
                                                        : "no answer from the elevated instance");
  run.platform.locks.TakeInstanceMark();  // this run is the instance again
  if (markerTaken) {
    if (!run.platform.files.CopyFile(run.setup.Paths.ComponentList, marker, false))
      TraceIgnored(run, "marker list not put back");
  }
  return std::nullopt;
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
  std::string line = run.platform.machine.CommandLine();
  TakeElevatedSwitch(line);
  TakeUnattendedSwitch(line);
  return line;
}

void SetUpRightsRequest(Run& run) {
  const OsVersionRecord v = QueryWindowsVersion(run);
  if (!IsNT(v) || v.MajorVersion < 6) return;
  if (run.elevatedInstance) {
    // Checked before anything is read for the run or written: first that
    // the folders are held and are what they seem, then the files' own
    // security, since the token of the user who asked is not at hand.
    const std::string refused = HoldCheckedFolders(run);
    if (!refused.empty()) RefuseElevatedRun(run, refused);
    const std::string changeable = FirstChangeable(run, run.ProgramFolder(), ByOthers(run));
    if (!changeable.empty()) RefuseElevatedRun(run, OthersMayChangeReason(changeable));
    run.raisedRights = true;
    run.untrusted = [&run](const std::string& reason) { RefuseElevatedRun(run, reason); };
    return;
  }
  switch (run.platform.security.ProcessToken()) {
    case TokenKind::Standard:
    case TokenKind::Limited:
      // A deployment tool runs with the rights it has: no prompt.
      if (!run.setup.Unattended) run.rightsRequest = [&run] { return AskForRights(run); };
      break;
    case TokenKind::Elevated:
    case TokenKind::Full: {
      // An administrator's or a deployment tool's run: it goes on whatever
      // the files' security, as deployments rely on it, but says so.
      const std::string changeable = FirstChangeable(run, run.ProgramFolder(), ByOthers(run));
      if (!changeable.empty()) TraceRaisedRightsOver(run, changeable);
      run.raisedRights = true;
      run.untrusted = [&run](const std::string& reason) {
        run.platform.machine.DebugTrace("ORDOVAN: running with administrator rights although " + reason);
      };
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
  if (run.elevatedInstance) RefuseElevatedRun(run, OthersMayChangeReason(changeable));
  TraceRaisedRightsOver(run, changeable);
}

}  // namespace ordovan
