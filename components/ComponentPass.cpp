#include "components/ComponentPass.h"

#include <memory>
#include <optional>

#include "components/BinaryCheck.h"
#include "components/FileOps.h"
#include "components/FileProtection.h"
#include "components/LineReport.h"
#include "components/PassLine.h"
#include "components/PathMacros.h"
#include "components/Registration.h"
#include "components/ReplaceAtRestart.h"
#include "components/Versions.h"
#include "core/Numbers.h"
#include "core/Paths.h"
#include "core/Run.h"
#include "core/SafeFiles.h"
#include "core/Trust.h"

namespace ordovan {

namespace {

enum class CopyResult { Failed, Copied, NoFolder, NotCopied };

// Where a line's file goes and where its stored copy lies.
struct LinePaths {
  std::string folder;  // the target folder, with "\"
  std::string source;  // the stored copy in the INSTALL folder
};

// What the checks of one line found.
struct Finding {
  bool needsUpdate = false;
  bool targetMissing = false;
  VersionInfo installed;
  VersionInfo required;
  bool overwrittenQuietly = false;
  bool quietOverwriteFailed = false;
  uint32_t quietOverwriteError = 0;
  bool storedCopyMissing = false;
  bool stop = false;  // the repair lock's wait ran out: nothing more is written
};

// The copy of the stored copy over the target.
struct Copy {
  CopyResult result = CopyResult::NotCopied;
  bool sourceReadable = false;
  std::string staged;  // a file in use: the complete copy beside it
  uint32_t error = 0;  // the system's code of a failed copy
  Ending ending;       // asking for rights ended the run
};

std::string FolderWithoutSeparator(const std::string& folder) {
  return folder.substr(0, folder.size() - 1);
}

LinePaths ResolvePaths(Run& run, PassLine& line) {
  LinePaths paths;
  paths.folder = ExpandFolderMacros(run, line.fields.Folder);
  paths.source = JoinPath(run.setup.Paths.InstallFolder, line.fields.SourceName);
  line.targetPath = paths.folder + line.fields.FileName;
  return paths;
}

// The version check. A version text or size that overflows leaves the
// required version at zero and asks for no update; the sizes are never
// compared. False when the installed file has no version resource.
bool CheckVersion(Run& run, PassLine& line, Finding& found) {
  if (!ReadFileVersion(run, line.targetPath, found.installed)) return false;
  const std::optional<VersionInfo> parsed = ParseVersion(line.fields.Version);
  const std::optional<int32_t> size = ReadWholeNumber(line.fields.Size);
  if (parsed && size) {
    found.required = *parsed;
    found.required.Size = *size;
    if (IsOlderVersion(found.installed, found.required)) found.needsUpdate = true;
    line.versionText = found.installed.Text + " - " + found.required.Text;
  }
  return true;
}

// A file without version resource whose length differs from its stored
// copy's is overwritten quietly; a failure shows only in an unattended
// run's log and status (ReportLook). The copy writes, so it passes the
// gate first.
WriteGate CopyIfLengthDiffers(Run& run, const PassLine& line, const LinePaths& paths,
                              Finding& found) {
  const std::optional<int64_t> have = run.platform.files.FileLength(line.targetPath);
  const std::optional<int64_t> want = run.platform.files.FileLength(paths.source);
  if (!have || !want || *have == *want) return WriteGate::Go;
  const WriteGate gate = OpenWriteGate(run);
  if (gate != WriteGate::Go) return gate;
  RemoveStaleTemps(run, FolderWithoutSeparator(paths.folder));
  const Replacement done = ReplaceFromCopy(run, paths.source, line.targetPath);
  found.overwrittenQuietly = done.result == PutResult::Done;
  if (done.result == PutResult::TargetBusy) {
    run.platform.files.DeleteFile(done.staged);
    found.quietOverwriteFailed = true;
    found.quietOverwriteError = kErrorSharingViolation;
  } else if (done.result == PutResult::Failed) {
    found.quietOverwriteFailed = true;
    found.quietOverwriteError = done.error;
  }
  return WriteGate::Go;
}

// The byte check of the full check: true when the installed file differs
// from its stored copy, or its length cannot be read.
bool BytesDiffer(Run& run, const PassLine& line, const LinePaths& paths, bool quiet) {
  try {
    return CallsForUpdate(CompareWithStoredCopy(run, line.fields.FileName, line.targetPath,
                                                paths.source, !quiet));
  } catch (const BinaryCheckError&) {
    return true;
  }
}

// The first checks of one line: is the file there, is it older (or, without
// version resource, of another length), is its stored copy there.
Finding LookAtFile(Run& run, PassLine& line, const LinePaths& paths) {
  Finding found;
  found.installed.Size = -1;
  found.required.Size = ReadWholeNumber(line.fields.Size).value_or(0);
  line.versionText = "-";

  if (!FileExists(run, line.targetPath)) {
    found.needsUpdate = true;
    found.targetMissing = true;
    return found;
  }
  if (!CheckVersion(run, line, found)) {
    switch (CopyIfLengthDiffers(run, line, paths, found)) {
      case WriteGate::Redo:
        // Nothing of this look was reported yet.
        return LookAtFile(run, line, paths);
      case WriteGate::Stop:
        found.stop = true;
        return found;
      case WriteGate::Go:
        break;
    }
  }
  found.storedCopyMissing = !FileExists(run, paths.source);
  return found;
}

// The checks of one line, what they found recorded and reported, then the
// full check's byte comparison. The quiet second look (after another
// run's repair) neither reports the missing stored copy nor shows the
// comparison.
Finding CheckLine(Run& run, PassLine& line, const LinePaths& paths, bool quiet) {
  Finding found = LookAtFile(run, line, paths);
  LineOutcome& out = line.outcome;
  out.installedSize = found.installed.Size;
  out.requiredSize = found.required.Size;
  out.quietOverwriteFailed = found.quietOverwriteFailed;
  out.quietOverwriteError = found.quietOverwriteError;
  out.overwrittenQuietly = out.overwrittenQuietly || found.overwrittenQuietly;
  if (!quiet) {
    out.storedCopyMissing = found.storedCopyMissing;
    if (found.storedCopyMissing) line.reported = true;
  }
  ReportLook(run, line, quiet);
  if (found.stop || found.targetMissing) return found;
  if (run.setup.FullCheck && BytesDiffer(run, line, paths, quiet)) found.needsUpdate = true;
  return found;
}

// A line that needs nothing: reported, and in a verbose run its
// registration verified.
Ending UpToDate(Run& run, PassLine& line) {
  ReportUpToDate(run, line);
  if (!run.state.Verbose) return std::nullopt;
  const Ending ending = VerifyRegistration(run, line);
  ReportRegistrations(run, line, true);
  return ending;
}

// Tell the user when Windows File Protection guards a file that we are
// about to replace: Windows may put its own copy back. The query is
// advisory only: the file is replaced all the same.
bool GuardedByFileProtection(Run& run, const std::string& target) {
  if (!HasFileProtection(run.setup.Os)) return false;
  const ProtectionAnswer answer = AskFileProtection(run.platform.protection, target);
  if (answer.kind == ProtectionAnswer::QueryFailed) TraceIgnored(run, DescribeFailure(answer));
  return answer.kind == ProtectionAnswer::Protected;
}

// The replacement: the stored copy put over the target, the target never
// touched before its replacement is complete.
Copy CopyStoredCopy(Run& run, const PassLine& line, const LinePaths& paths, bool targetMissing) {
  Copy copy;
  copy.sourceReadable = true;
  // With raised rights: only into a folder no one else could have prepared.
  GuardTargetFolder(run, paths.folder);
  if (targetMissing) {
    EnsureFolderChain(run, paths.folder);
    GuardTargetFolder(run, paths.folder);
  }
  RemoveStaleTemps(run, FolderWithoutSeparator(paths.folder));
  SetFileAttrIfPresent(run, line.targetPath, 0);
  const Replacement done = ReplaceFromCopy(run, paths.source, line.targetPath);
  if (done.result == PutResult::Done) {
    copy.result = CopyResult::Copied;
  } else if (done.result == PutResult::TargetBusy) {
    copy.result = CopyResult::Failed;  // in use: the restart way
    copy.staged = done.staged;
  } else if (done.attributesRefused || done.newFileKept) {
    // Still refused with its attributes cleared, or (Windows 95, 98, Me)
    // deleted and the new file left under its temporary name: no restart
    // mends that, the copy error it is.
  } else if (done.error == kErrorAccessDenied && !done.sourceUnreadable) {
    // No rights to write there: after asking for them (Vista and later),
    // the way of a file that could not be replaced, whose restart message
    // on the NT family asks for an administrator's logon.
    copy.ending = RightsFailure(run);
    if (copy.ending) return copy;
    copy.result = CopyResult::Failed;
  } else {
    copy.sourceReadable = !done.sourceUnreadable;
  }
  if (copy.result != CopyResult::Copied) copy.error = done.error;
  // Windows cannot replace a file on a network drive at its start: the
  // copy error, not a restart.
  if (copy.result == CopyResult::Failed && run.platform.files.OnNetworkDrive(line.targetPath)) {
    if (!copy.staged.empty()) run.platform.files.DeleteFile(copy.staged);
    copy.staged.clear();
    copy.result = CopyResult::NotCopied;
  }
  return copy;
}

// The target folder and the copy's outcome; each problem goes into the
// line's outcome and sets the copy's result.
void RecordCopyProblems(Run& run, PassLine& line, Copy& copy) {
  LineOutcome& out = line.outcome;
  if (!PrepareFolder(run, line.targetPath)) {
    out.noFolder = true;
    copy.result = CopyResult::NoFolder;
  }
  // A stored copy that is missing or cannot be read: nothing was touched.
  if (!copy.sourceReadable) {
    out.copyProblem = CopyProblem::NoStoredCopy;
    copy.result = CopyResult::NotCopied;
  } else if (copy.result == CopyResult::NotCopied) {
    out.copyProblem = CopyProblem::CopyFailed;
  }
  out.copyError = out.noFolder || out.copyProblem != CopyProblem::None;
  if (out.copyError) line.reported = true;
}

// A file in use goes in at the next Windows start, unless this run already
// follows such a restart. Anything else is the copy error.
void ReplaceAtNextStart(Run& run, PassLine& line, const LinePaths& paths, const std::string& staged) {
  const ComponentLine& f = line.fields;
  LineOutcome& out = line.outcome;
  if (run.tally.AlreadyRestarted()) {
    if (!staged.empty()) run.platform.files.DeleteFile(staged);  // no restart will take it
    // Still the old file, and no restart will change that.
    out.action = LineAction::StaysOld;
    out.copyError = true;
    return;
  }
  line.reported = true;
  out.schedule = ScheduleReplaceAtRestart(run, run.setup.Paths.InstallFolder, f.SourceName,
                                          FolderWithoutSeparator(paths.folder), f.FileName, staged);
  out.action = out.schedule.scheduled ? LineAction::StagedForRestart : LineAction::NotReplaced;
  out.copyError = !out.schedule.scheduled;
}

// The replacement of a file that needs the stored copy, each step
// reported as it ends.
void ReplaceOutdated(Run& run, PassLine& line, const LinePaths& paths, const Finding& found,
                     bool sourcePresent) {
  LineOutcome& out = line.outcome;
  Copy copy;
  if (sourcePresent) copy = CopyStoredCopy(run, line, paths, found.targetMissing);
  if (copy.ending) {
    out.ending = copy.ending;
    return;
  }
  RecordCopyProblems(run, line, copy);
  ReportCopy(run, line);
  out.error = copy.error;
  out.action = copy.result == CopyResult::Copied ? LineAction::Copied : LineAction::NotReplaced;
  if (copy.result != CopyResult::Failed) return;
  ReplaceAtNextStart(run, line, paths, copy.staged);
  ReportRestart(run, line);
  // Asked for only once the lock is let go and the lines are written: the
  // elevated run writes the lists and the log too.
  if (out.schedule.lacksRights) out.ending = RightsFailure(run);
}

// One component line: the checks, the replacement and the registration;
// what was found and done goes into the line's outcome.
void ProcessComponent(Run& run, PassLine& line) {
  RunState& st = run.state;
  LineOutcome& out = line.outcome;
  const LinePaths paths = ResolvePaths(run, line);
  out.fileName = line.fields.FileName;
  out.folder = paths.folder;
  out.target = line.targetPath;
  // With raised rights: no one may swap the stored copy until it is copied and registered.
  const std::unique_ptr<FileHold> held = HoldStoredCopy(run, paths.source);

  if (paths.folder.find("$(") != std::string::npos) {
    out.state = LineState::UnknownMacro;
    ReportUnknownMacro(run, line);
    return;
  }

  Finding found = CheckLine(run, line, paths, false);
  if (found.stop) {
    out.action = LineAction::Stopped;
    return;
  }
  if (!found.needsUpdate) {
    out.ending = UpToDate(run, line);
    return;
  }

  // Look before touching: without its stored copy the installed file
  // stays as it is.
  const bool bitmapSkipped = FileExtension(line.targetPath) == "BMP" && !st.Verbose;
  const bool sourcePresent = !bitmapSkipped && FileExists(run, paths.source);
  if (sourcePresent) {
    switch (OpenWriteGate(run)) {
      case WriteGate::Redo:
        // Another run held the lock and may have repaired this very file.
        found = CheckLine(run, line, paths, true);
        if (found.stop) {
          out.action = LineAction::Stopped;
          return;
        }
        if (!found.needsUpdate) {
          out.ending = UpToDate(run, line);
          return;
        }
        break;
      case WriteGate::Stop:
        out.state = found.targetMissing ? LineState::Missing : LineState::Outdated;
        out.action = LineAction::Stopped;
        return;
      case WriteGate::Go:
        break;
    }
  }

  out.state = found.targetMissing ? LineState::Missing : LineState::Outdated;
  out.fileProtected = GuardedByFileProtection(run, line.targetPath);
  if (bitmapSkipped) {
    out.action = LineAction::SkippedBitmap;
  } else {
    ReplaceOutdated(run, line, paths, found, sourcePresent);
    if (out.ending) return;
  }
  if (out.action == LineAction::Copied || out.action == LineAction::SkippedBitmap) {
    out.ending = RegisterComponent(run, line);
    ReportRegistrations(run, line, false);
    if (out.ending) return;
  }
  if (!st.Verbose) return;
  out.ending = VerifyRegistration(run, line);
  ReportRegistrations(run, line, true);
}

}  // namespace

void CountOutcome(RunTally& tally, const LineOutcome& out) {
  if (out.NeedsStoredCopy() && out.action != LineAction::Stopped) tally.StoredCopyNeeded();
  if (out.copyError) tally.CopyFailed();
  if (out.fileProtected) tally.ProtectedFileFound();
  for (const RegistrationCall& call : out.registrations) {
    if (!call.reported || call.result == 0) continue;
    if (call.kind == RegistrationKind::TypeLibrary) tally.TypeLibraryFailed();
    if (call.kind == RegistrationKind::ComServer) tally.DllRegistrationFailed();
  }
}

void ForEachLineOfThisSystem(Run& run, const std::function<bool(const ComponentLine&)>& visit) {
  std::unique_ptr<LineReader> reader = run.platform.files.OpenForReading(
      run.setup.Paths.ComponentList);
  if (!reader) return;
  std::string text;
  // A line that cannot be read ends the walk: the next read would fail alike.
  while (reader->ReadLine(text) == ReadResult::Line) {
    if (text.empty() || text[0] == ';') continue;
    ComponentLine line;
    ParseListLine(text, line);
    if (!OsMatches(line.Os, run.setup.Os)) continue;
    if (visit(line)) return;
  }
}

PassResult RunComponentPass(Run& run) {
  PassResult pass;
  ForEachLineOfThisSystem(run, [&run, &pass](const ComponentLine& fields) {
    PassLine line;
    line.fields = fields;
    ProcessComponent(run, line);
    CountOutcome(run.tally, line.outcome);
    pass.lines.push_back(std::move(line.outcome));
    const LineOutcome& out = pass.lines.back();
    pass.ending = out.ending;
    // The run is over, or the wait for another run's repair ran out.
    return out.ending || out.action == LineAction::Stopped || run.repairLock.TimedOut();
  });
  return pass;
}

}  // namespace ordovan
