// The preparation of a run: the central definition, the folders, and the
// decision between a quick and a full check by the marker list.
#include "components/ComponentPass.h"
#include "components/FileOps.h"
#include "components/ListLine.h"
#include "core/CentralDefinition.h"
#include "core/Numbers.h"
#include "core/Paths.h"
#include "core/Run.h"
#include "core/RunLog.h"
#include "core/SafeFiles.h"
#include "core/Text.h"
#include "core/Texts.h"
#include "shell/SpecialFolders.h"
#include "shell/StartMenu.h"
#include "shell/UninstallEntry.h"
#include "startup/Elevation.h"
#include "startup/End.h"
#include "startup/Finish.h"
#include "startup/Preparation.h"

namespace ordovan {

std::string MarkerFolder(Run& run) { return run.setup.CommonFilesFolder + "velkor\\"; }

std::string MarkerList(Run& run) { return MarkerFolder(run) + run.setup.AppFolderName + ".lst"; }

namespace {
std::string MarkerFolderWithoutSeparator(Run& run) {
  const std::string folder = MarkerFolder(run);
  return folder.substr(0, folder.size() - 1);
}
}  // namespace

namespace {

constexpr const char* kFlagFiles[] = {"nocompact.dat", "nocheck.dat", "nocopy.dat", "noother.dat"};

// "y.m.d h:m:s" without leading zeros.
std::string PlainTime(const LocalTime& t) {
  return std::to_string(t.Year) + "." + std::to_string(t.Month) + "." + std::to_string(t.Day) +
         " " + std::to_string(t.Hour) + ":" + std::to_string(t.Minute) + ":" +
         std::to_string(t.Second);
}

bool SameSecond(const LocalTime& a, const LocalTime& b) {
  return a.Year == b.Year && a.Month == b.Month && a.Day == b.Day && a.Hour == b.Hour &&
         a.Minute == b.Minute && a.Second == b.Second;
}

// The first line of a text file; a failure is described the way the
// version-check message shows it.
struct FirstLine {
  bool ok = false;
  std::string line;
  int32_t errorNumber = 0;
  std::string errorText;
};

FirstLine ReadFirstLine(Run& run, const std::string& path) {
  FirstLine r;
  if (!FileExists(run, path)) {
    r.errorNumber = 53;
    r.errorText = "File not found";
    return r;
  }
  auto reader = run.platform.files.OpenForReading(path);
  if (!reader) {
    r.errorNumber = 75;
    r.errorText = "Path/File access error";
    return r;
  }
  switch (reader->ReadLine(r.line)) {
    case ReadResult::Line:
      r.ok = true;
      break;
    case ReadResult::End:
      r.errorNumber = 62;
      r.errorText = "Input past end of file";
      break;
    case ReadResult::Error:
      r.errorNumber = 57;
      r.errorText = "Device I/O error";
      break;
  }
  return r;
}

bool MarkerMatchesList(Run& run, const std::string& marker, const std::string& list) {
  const auto markerTime = run.platform.files.LastWriteTime(marker);
  const auto listTime = run.platform.files.LastWriteTime(list);
  const auto markerSize = run.platform.files.FileLength(marker);
  const auto listSize = run.platform.files.FileLength(list);
  return markerTime && listTime && SameSecond(*markerTime, *listTime) && markerSize && listSize &&
         *markerSize == *listSize;
}

// Each write of the refresh passes the gate on its own: a window on the way
// (the start-menu group name's box) lets the repair lock go, and meanwhile
// another run may have done this refresh. Once it has (its marker list
// matches), or the wait for the lock ran out, the refresh writes nothing
// more; closed remembers that.
MayWrite RefreshGate(Run& run, const std::string& marker, const std::string& list, bool& closed) {
  return [&run, &marker, &list, &closed] {
    if (closed) return false;
    switch (OpenWriteGate(run)) {
      case WriteGate::Go:
        break;
      case WriteGate::Redo:
        closed = MarkerMatchesList(run, marker, list);
        break;
      case WriteGate::Stop:
        closed = true;
        break;
    }
    return !closed;
  };
}

// The work of a run that found the installation changed: the start menu,
// the uninstall entry, the marker list and the flag files.
void RefreshChangedInstallation(Run& run, const std::string& marker, const std::string& list) {
  const RunSetup& setup = run.setup;
  const std::string& program = setup.Paths.ProgramFolder;
  const std::string& central = setup.Paths.CentralDefinition;
  bool closed = false;
  const MayWrite mayWrite = RefreshGate(run, marker, list, closed);
  EndIfEnding(run, RebuildStartMenu(run, mayWrite));
  const std::string uninstaller = setup.BaseFolder + "\\" + setup.AppFolderName + "\\UnInstall.exe";
  if (FileExists(run, central) && FileExists(run, uninstaller) && mayWrite()) {
    // The product name is both the entry's key and the name Windows shows;
    // the log has a line for each.
    LogCentralField(run, setup.ProductName);
    LogCentralField(run, setup.ProductName);
    EndIfEnding(run, RegisterUninstall(run, setup.ProductName, setup.ProductName, uninstaller));
  }
  BecomeVerbose(run);
  if (!mayWrite()) return;
  SetFileAttrIfPresent(run, marker, 0);
  // The copy keeps the list's last-write time, so the next run compares
  // equal; a failed copy only means the next run is a full check again.
  // It goes in whole or not at all.
  RemoveStaleTemps(run, MarkerFolderWithoutSeparator(run));
  const Replacement copied = ReplaceFromCopy(run, list, marker);
  if (copied.result == PutResult::TargetBusy) {
    run.platform.files.DeleteFile(copied.staged);
    ReportFailedWrite(run, marker, kErrorSharingViolation);
  }
  if (copied.result == PutResult::Failed) {
    ReportFailedWrite(run, marker, copied.error);
    if (copied.error == kErrorAccessDenied) EndIfEnding(run, RightsFailure(run));
  }
  SetFileAttrIfPresent(run, marker, 0);
  for (const char* flag : kFlagFiles) {
    const std::string path = JoinPath(program, flag);
    if (FileExists(run, path)) run.platform.files.DeleteFile(path);
  }
}

}  // namespace

bool RestartedForThisVersion(Run& run) {
  FirstLine terminal = ReadFirstLine(run, run.setup.Paths.VersionFile);
  FirstLine restart;
  if (terminal.ok) {
    const std::string marker = MarkerFolder(run) + "restart.lst";
    if (!FileExists(run, marker)) return false;
    restart = ReadFirstLine(run, marker);
  }
  const FirstLine& failed = terminal.ok ? restart : terminal;
  if (!failed.ok) {
    run.platform.windows.MessageBox(run.Text(tx::VersionCheckFailed) + "\r\n" +
                                  std::to_string(failed.errorNumber) + " " + failed.errorText,
                              run.Text(tx::VersionCheckCaption), kMbIconError);
    return false;
  }
  std::string digits;
  for (char c : restart.line)
    if (c != '.') digits += c;
  if (!IsWholeNumberText(digits)) return false;
  // Binary text comparison: byte codes left to right, a prefix first.
  return terminal.line.compare(restart.line) <= 0;
}

void WriteRestartMarker(Run& run) {
  if (OpenWriteGate(run) == WriteGate::Stop) return;
  std::string version;
  if (auto reader = run.platform.files.OpenForReading(run.setup.Paths.VersionFile))
    if (reader->ReadLine(version) != ReadResult::Line) version.clear();
  // Never an empty or half-written marker, even when the run is killed.
  // Every product writes this one file.
  SharedListsLock lock(run);
  const std::string marker = MarkerFolder(run) + "restart.lst";
  if (const FileDone written = WriteWholeFile(run, marker, {version}); !written)
    ReportFailedWrite(run, marker, written.error);
}

void TakeDefinitionFields(RunSetup& setup, const std::string& centralText) {
  setup.ProductName = CentralFieldOf(centralText, CentralField::ProductName);
  setup.MainProgram = CentralFieldOf(centralText, CentralField::MainProgram);
  setup.AppFolderName = CentralFieldOf(centralText, CentralField::AppFolderName);
  setup.SharedFolderName = CentralFieldOf(centralText, CentralField::SharedFolderName);
  setup.LaunchParameter = CentralFieldOf(centralText, CentralField::LaunchParameter);
}

void FindFolders(RunSetup& setup, Run& run) {
  setup.WindowsFolder = GetWindowsFolder(run);
  setup.SystemFolder = GetSystemFolder(run);
  setup.BaseFolder = GetBaseFolder(run);
  setup.CommonFilesFolder = GetCommonFilesFolder(run);
}

namespace {

// The fields of the central definition that the run needs; a missing
// definition or a damaged one ends the run.
void ReadCentralDefinition(Run& run) {
  run.Window().Repaint();
  // Read once: the later steps take their fields from the setup.
  const std::string text =
      run.platform.files.ReadAll(run.setup.Paths.CentralDefinition).value_or("");
  run.Prepare([&text](RunSetup& setup) { TakeDefinitionFields(setup, text); });
  const RunSetup& st = run.setup;
  for (const std::string* value :
       {&st.MainProgram, &st.AppFolderName, &st.SharedFolderName, &st.LaunchParameter})
    LogCentralField(run, *value);

  if (!FileExists(run, st.Paths.CentralDefinition)) {
    run.platform.windows.MessageBox(run.Text(tx::CentralMissing), run.Text(tx::ErrorCaption), kMbIconError);
    EndProgram(run, 200);
  }
  if (st.MainProgram.empty() || !IsPlainFolderName(st.AppFolderName) ||
      st.SharedFolderName.empty()) {
    run.platform.windows.MessageBox(run.Text(tx::CentralDamaged), run.Text(tx::ErrorCaption), kMbIconError);
    EndProgram(run, 201);
  }
}

// Makes the folders of the marker list; false when they had to be made
// (then the list counts as changed).
bool MarkerFolderExisted(Run& run, const std::string& marker) {
  if (PrepareFolder(run, marker)) return true;
  for (size_t p = marker.find('\\'); p != std::string::npos; p = marker.find('\\', p + 1))
    if (const FileDone made = run.platform.files.CreateFolder(marker.substr(0, p)); !made)
      EndIfEnding(run, RightsFailureIfDenied(run, made.error));
  return false;
}

// Compares the marker list with INSTALL.LST by last-write time and size;
// each difference turns the run verbose and is logged.
bool MarkerDiffersFromList(Run& run, const std::string& marker, const std::string& list) {
  const RunSetup& st = run.setup;
  if (!FileExists(run, marker)) return true;
  bool differs = false;
  const auto markerTime = run.platform.files.LastWriteTime(marker);
  const auto listTime = run.platform.files.LastWriteTime(list);
  if (!markerTime || !listTime || !SameSecond(*markerTime, *listTime)) {
    differs = true;
    BecomeVerbose(run);
    WriteLog(run, run.Text(tx::DateDiffers) + st.AppFolderName + run.Text(tx::LstAnd) +
                      run.Text(tx::InstallLstBetween) + (markerTime ? PlainTime(*markerTime) : "") +
                      " - " + (listTime ? PlainTime(*listTime) : "") + ")");
  }
  const auto markerSize = run.platform.files.FileLength(marker);
  const auto listSize = run.platform.files.FileLength(list);
  if (!markerSize || !listSize || *markerSize != *listSize) {
    differs = true;
    BecomeVerbose(run);
    WriteLog(run, run.Text(tx::SizeDiffers) + st.AppFolderName + run.Text(tx::LstAnd) +
                      run.Text(tx::InstallLstBetween) +
                      (markerSize ? std::to_string(*markerSize) : "") + " - " +
                      (listSize ? std::to_string(*listSize) : "") + ")");
  }
  return differs;
}

// The refresh of a changed installation, behind the write gate. True when
// the wait for another run's repair ran out: then this run checks nothing.
bool RefreshBehindGate(Run& run, const std::string& marker, const std::string& list) {
  WriteGate gate = OpenWriteGate(run);
  // Another run held the lock: when it refreshed the marker list, it did
  // this changed run's work, and this run only checks.
  if (gate == WriteGate::Redo && MarkerMatchesList(run, marker, list)) gate = WriteGate::Stop;
  if (gate != WriteGate::Stop)
    RefreshChangedInstallation(run, marker, list);
  else
    BecomeVerbose(run);
  // Also when it ran out at a write of the refresh.
  return run.repairLock.TimedOut();
}

}  // namespace

void CheckInstallation(Run& run) {
  ReadCentralDefinition(run);
  // Also a run without a component list needs the folders: its finish
  // refreshes the shortcuts.
  run.Prepare([&run](RunSetup& setup) { FindFolders(setup, run); });
  const std::string& list = run.setup.Paths.ComponentList;
  if (!FileExists(run, list)) {
    RunWithoutComponentList(run);
    return;
  }
  // Before the first write: with raised rights, no registered file may be
  // one that others could have put there.
  CheckInstalledFilesForRaisedRights(run);

  const std::string marker = MarkerList(run);
  if (!MarkerFolderExisted(run, marker)) run.tally.ListFoundChanged();
  // The restart marker only counts in a run that is not verbose.
  if (RestartedForThisVersion(run) && !run.state.Verbose) run.tally.RestartAlreadyMade();
  if (MarkerDiffersFromList(run, marker, list)) run.tally.ListFoundChanged();
  const bool stopped = run.tally.ListChanged() && RefreshBehindGate(run, marker, list);

  WriteLog(run, run.Text(tx::OperatingSystem) + OsName(run.setup.Os));
  WriteLog(run, std::string(43, ' ') + run.Text(tx::ColumnHeader));

  if (!stopped) EndIfEnding(run, RunComponentPass(run).ending);
  // A run that repaired also clears what a killed run left beside its
  // marker files.
  if (run.repairLock.Held()) RemoveStaleTemps(run, MarkerFolderWithoutSeparator(run));
  FinishCheck(run);
}

}  // namespace ordovan
