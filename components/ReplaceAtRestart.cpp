#include "components/ReplaceAtRestart.h"

#include <memory>
#include <set>
#include <vector>

#include "core/Paths.h"
#include "core/SafeFiles.h"
#include "core/Run.h"
#include "core/Text.h"
#include "core/WindowsVersion.h"

namespace ordovan {

namespace {

constexpr int32_t kLastTempNumber = 999999;

bool IsRenameHeader(const std::string& line) { return UpperCp1250(line) == "[RENAME]"; }

// WININIT.INI merged into WININIT.BAK: the new entry right after the rename
// header, older entries for the same destination (in its long or its
// short spelling) dropped. WININIT.INI is replaced only when it was read to its end and the
// copy was written whole; WININIT.BAK stays until the new WININIT.INI is in
// place.
bool MergeWininit(Run& run, const std::string& ini, const std::string& bak,
                  const std::vector<std::string>& destinations, const std::string& entry) {
  FilesPort& files = run.platform.files;
  std::unique_ptr<LineReader> reader = files.OpenForReading(ini);
  if (!reader) return false;
  std::unique_ptr<LineWriter> writer = files.OpenForWriting(bak).writer;
  if (!writer) return false;

  // Compared byte for byte, as ever.
  auto sameDestination = [&destinations](const std::string& line) {
    for (const std::string& d : destinations)
      if (line.compare(0, d.size() + 1, d + "=") == 0) return true;
    return false;
  };
  bool written = true;
  bool renameMet = false;
  bool readWhole = false;
  std::string line;
  for (;;) {
    ReadResult r = reader->ReadLine(line);
    if (r == ReadResult::End) {
      readWhole = true;
      break;
    }
    if (r == ReadResult::Error) break;
    if (IsRenameHeader(line)) {
      written = writer->WriteLine("[rename]") && written;
      written = writer->WriteLine(entry) && written;
      renameMet = true;
    } else if (!sameDestination(line)) {
      written = writer->WriteLine(line) && written;
    }
  }
  if (!renameMet) {
    written = writer->WriteLine("[rename]") && written;
    written = writer->WriteLine(entry) && written;
  }
  written = writer->Close() && written;
  reader.reset();

  if (!readWhole || !written) {
    // A shortened copy must never take the place of WININIT.INI.
    files.DeleteFile(bak);
    return false;
  }
  if (!FileExists(run, ini) || !FileExists(run, bak)) return false;
  // The flushed, complete copy takes the name in one rename: WININIT.INI is
  // never half written.
  PutDetail detail;
  if (PutInPlace(run, bak, ini, &detail) == PutResult::Done) return true;
  // Deleted and not replaced (Windows 95, 98, Me): WININIT.BAK holds it all.
  if (!detail.tempKept) files.DeleteFile(bak);
  return false;
}

std::string FolderOf(const std::string& path) {
  const size_t p = path.find_last_of('\\');
  return p == std::string::npos ? std::string() : path.substr(0, p);
}

std::string NameOf(const std::string& path) {
  const size_t p = path.find_last_of('\\');
  return p == std::string::npos ? path : path.substr(p + 1);
}

// The staged copy that a pending replacement already names for the
// destination: a staged name in the same folder (in any of its
// spellings), still there. Empty when there is none.
std::string StagedCopyPendingFor(Run& run, const std::string& folder,
                                 const std::string& destination) {
  FilesPort& files = run.platform.files;
  const std::set<std::string> folders = {UpperCp1250(folder), UpperCp1250(files.PathAtBoot(folder)),
                                         UpperCp1250(files.ShortPath(folder))};
  const std::set<std::string> targets = {UpperCp1250(destination),
                                         UpperCp1250(files.PathAtBoot(destination)),
                                         UpperCp1250(files.ShortPath(destination))};
  // The NT family reads its delayed moves, Windows 95, 98 and Me WININIT.INI.
  const bool nt = IsNT(run);
  for (const PendingMove& move : PendingMoves(run)) {
    if (move.wininit == nt || !targets.count(UpperCp1250(move.target)) || !IsStagedName(NameOf(move.source)) ||
        !folders.count(UpperCp1250(FolderOf(move.source))))
      continue;
    std::string staged = folder + "\\" + NameOf(move.source);
    if (!files.Find(staged).empty()) return staged;
  }
  return "";
}

// What the locked part of a scheduling did.
struct Scheduled {
  bool done = false;
  uint32_t error = 0;  // the error of the step that failed
  std::string stagedAs;      // NT family: the staged name, as logged
  bool delayedMove = false;  // NT family: the delayed move was asked for
};

// The complete copy takes the staged name (a pending move's own, whose
// content it replaces, or a free one) and the replacement is recorded, all
// under the shared lists' lock: no other run sweeps a staged copy before
// its move is recorded, and no two runs write the lists at once.
Scheduled StageAndRecord(Run& run, const std::string& complete,
                         const std::string& targetFolder, const std::string& destination) {
  FilesPort& files = run.platform.files;
  Scheduled out;
  SharedListsLock lock(run);
  const std::string pending = StagedCopyPendingFor(run, targetFolder, destination);
  const std::string temporary =
      pending.empty() ? targetFolder + "\\" + FreeTempName(run, targetFolder) : pending;
  const bool nt = IsNT(run);
  if (nt) out.stagedAs = temporary;
  PutDetail put;
  // The complete copy goes in under the staged name: it is the "temp" that
  // PutInPlace puts over its "target" here.
  FileDone placed;
  if (pending.empty())
    placed = files.MoveFile(complete, temporary);
  else if (PutInPlace(run, complete, temporary, &put) !=  // NOLINT(readability-suspicious-call-argument)
           PutResult::Done)
    placed = FileDone::Failed(put.error);
  if (!placed) {
    out.error = placed.error;
    if (!put.tempKept) files.DeleteFile(complete);
    return out;
  }
  if (nt) {
    out.delayedMove = true;
    // A move already pending carries the new content too.
    if (!pending.empty()) return (out.done = true), out;
    // The delayed move is recorded under HKLM: administrators only.
    const FileDone scheduled = files.MoveFileEx(
        temporary, destination, kMoveFileDelayUntilReboot | kMoveFileReplaceExisting);
    if (scheduled) return (out.done = true), out;
    out.error = scheduled.error;
    // No restart will put it in place.
    files.DeleteFile(temporary);
    return out;
  }

  // Windows 95, 98 and Me: WININIT.EXE runs before Windows and reads short
  // (8.3) names only; both files exist now, so each has one.
  const std::string windows = GetWindowsFolder(run);
  const std::string ini = windows + "WININIT.INI";
  const std::string shortDestination = files.ShortPath(destination);
  const std::string entry = shortDestination + "=" + files.ShortPath(temporary);
  // A file that the search missed but that opens is merged all the same:
  // writing it anew would lose its lines. Appending, not truncating, keeps
  // them even when both tests miss it.
  if (!FileExists(run, ini) && !files.OpenForReading(ini)) {
    const bool ok = files.AppendLine(ini, "[rename]").done;
    out.done = ok && files.AppendLine(ini, entry);
    return out;
  }
  out.done = MergeWininit(run, ini, windows + "WININIT.BAK", {destination, shortDestination}, entry);
  return out;
}

}  // namespace

std::string FreeTempName(Run& run, const std::string& folder) {
  for (int32_t n = 0; n <= kLastTempNumber; ++n) {
    std::string name = "xx" + std::to_string(n) + ".bak";
    if (!FileExists(run, folder + "\\" + name)) return name;
  }
  return "xx999999.xxx";
}

RestartSchedule ScheduleReplaceAtRestart(Run& run, const std::string& sourceFolder,
                                         const std::string& sourceName,
                                         const std::string& targetFolder,
                                         const std::string& targetName, const std::string& staged) {
  const std::string source = sourceFolder + "\\" + sourceName;
  const std::string destination = targetFolder + "\\" + targetName;

  RestartSchedule schedule;
  schedule.source = source;
  schedule.destination = destination;
  run.tally.RestartBecameNeeded();

  // The complete, flushed copy first, outside the lock: only a whole file
  // is ever staged.
  std::string complete = staged;
  if (complete.empty()) {
    const TempCopy copy = CopyBeside(run, source, targetFolder);
    if (copy.path.empty()) {
      if (!IsNT(run)) return schedule;
      schedule.stagedAs = targetFolder + "\\" + FreeTempName(run, targetFolder);
      schedule.lacksRights = copy.error == kErrorAccessDenied;
      return schedule;
    }
    complete = copy.path;
  }
  const Scheduled result = StageAndRecord(run, complete, targetFolder, destination);
  schedule.scheduled = result.done;
  schedule.stagedAs = result.stagedAs;
  schedule.delayedMove = result.delayedMove;
  // Asked for only once the lock is let go: the elevated run writes the lists too.
  schedule.lacksRights = !result.done && result.error == kErrorAccessDenied && IsNT(run);
  return schedule;
}

}  // namespace ordovan
