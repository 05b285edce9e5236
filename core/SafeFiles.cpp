#include "core/SafeFiles.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>

#include "core/OsCode.h"
#include "core/Paths.h"
#include "core/Run.h"
#include "core/Text.h"

namespace ordovan {

namespace {

constexpr const char* kTempPrefix = "~ordovan-";
constexpr const char* kTempSuffix = ".tmp";
// Six hexadecimal digits name the run, two count its names.
constexpr uint32_t kOwnerMask = 0xFFFFFF;
constexpr uint32_t kNamesPerOwner = 0x100;
// Runs whose process ids fold onto the same owner number try the next.
constexpr int kOwnerTries = 64;
// The shared lists are held for milliseconds: a wait this long means
// something else is wrong, and the write goes on without the lock.
constexpr uint32_t kSharedListsWaitMs = 10000;

std::string FolderOf(const std::string& path) {
  const size_t p = path.find_last_of('\\');
  return p == std::string::npos ? std::string() : path.substr(0, p);
}

bool Present(Run& run, const std::string& path) { return !run.platform.files.Find(path).empty(); }

std::string Machinewide(Run& run, const std::string& name) {
  return (HasSessions(run.setup.Os) ? "Global\\" : "") + name;
}

std::string RunMarkName(Run& run, uint32_t owner) {
  char hex[7];
  std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(owner & kOwnerMask));
  return Machinewide(run, std::string("ORDOVAN-RUN-") + hex);
}

// The owner number of this run's temporary names. It starts from the
// process id (on the NT family a multiple of 4 below 2^26, so it fits) and
// is made this run's by a mark that the system holds until the process
// ends, however it ends: while a run lives no other run can pick its
// number, and once it has ended its files are known to be left over.
uint32_t TempOwner(Run& run) {
  if (run.tempOwner) return *run.tempOwner;
  uint32_t owner = (run.platform.machine.ProcessId() >> 2) & kOwnerMask;
  for (int tries = 0; tries < kOwnerTries; ++tries, owner = (owner + 1) & kOwnerMask) {
    if (run.platform.locks.ClaimRunMark(RunMarkName(run, owner))) {
      run.tempOwner = owner;
      return owner;
    }
  }
  // No mark: the names are still this process's, but another run could
  // take its files for left over.
  TraceIgnored(run, "no run mark for temporary files");
  run.tempOwner = owner;
  return owner;
}

// The next temporary name of ours in the folder.
std::string NextTempPath(Run& run, const std::string& folder) {
  const uint32_t digits = (TempOwner(run) << 8) | (run.tempNames++ % kNamesPerOwner);
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(digits));
  return folder + "\\" + kTempPrefix + hex + kTempSuffix;
}

uint32_t OwnerOf(const std::string& tempName) {
  return static_cast<uint32_t>(
             std::strtoul(tempName.substr(std::string(kTempPrefix).size(), 8).c_str(), nullptr, 16)) >>
         8;
}

// A temporary file that no live run may own: its run's mark is gone, or it
// is this run's own (a sweep runs before this run makes any temporary file
// in the folder, so it is one that an earlier process with the same number
// left). Age tells nothing here: a copy keeps its source's last-write time.
bool LeftOver(Run& run, const std::string& tempName) {
  const uint32_t owner = OwnerOf(tempName);
  if (run.tempOwner && *run.tempOwner == owner) return true;
  return !run.platform.locks.RunMarkAlive(RunMarkName(run, owner));
}

void RemoveQuietly(Run& run, const std::string& path) {
  FilesPort& files = run.platform.files;
  if (!files.DeleteFile(path)) {
    files.SetAttributes(path, 0);  // a read-only stored copy gives a read-only copy
    if (!files.DeleteFile(path)) TraceIgnored(run, "temporary file left: " + path);
  }
}

// How long a reader may hold a file that is being replaced: 5 × 100 ms.
constexpr int kBusyTries = 5;
constexpr uint32_t kBusyPauseMs = 100;

// Only another program holding the file makes it a file in use: access
// denied comes from rights and attributes as well, and no restart mends
// those.
bool IsInUseError(uint32_t error) {
  return error == kErrorSharingViolation || error == kErrorLockViolation ||
         error == kErrorUserMappedFile;
}

constexpr uint32_t kRefusingAttributes = kAttrReadOnly | kAttrHidden | kAttrSystem;

// Clears the attributes that make Windows refuse to replace or delete the
// file; false when it has none or they stay.
bool ClearRefusingAttributes(Run& run, const std::string& path) {
  const std::vector<FoundFile> found = run.platform.files.Find(path);
  if (found.size() != 1 || !(found[0].Attributes & kRefusingAttributes)) return false;
  return run.platform.files.SetAttributes(path, found[0].Attributes & ~kRefusingAttributes).done;
}

std::string StripMovePrefixes(std::string name) {
  if (!name.empty() && name[0] == '!') name.erase(0, 1);
  if (name.rfind("\\??\\", 0) == 0) name.erase(0, 4);
  return name;
}

}  // namespace

bool IsOurTempName(const std::string& name) {
  const std::string prefix = kTempPrefix, suffix = kTempSuffix;
  if (name.size() != prefix.size() + 8 + suffix.size()) return false;
  if (UpperCp1250(name.substr(0, prefix.size())) != UpperCp1250(prefix)) return false;
  if (UpperCp1250(name.substr(prefix.size() + 8)) != UpperCp1250(suffix)) return false;
  for (size_t i = prefix.size(); i < prefix.size() + 8; ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool IsStagedName(const std::string& name) {
  const std::string upper = UpperCp1250(name);
  if (upper.size() < 7 || upper.size() > 12 || upper.compare(0, 2, "XX") != 0 ||
      upper.compare(upper.size() - 4, 4, ".BAK") != 0)
    return false;
  for (size_t i = 2; i < upper.size() - 4; ++i)
    if (upper[i] < '0' || upper[i] > '9') return false;
  return true;
}

std::vector<PendingMove> PendingMoves(Run& run, bool* whole) {
  constexpr int32_t kNotFound = 2;
  std::vector<PendingMove> moves;
  bool read = true;
  RegistryPort& reg = run.platform.registry;
  RegKey key = 0;
  const int32_t opened = reg.RegOpenKeyExA(
      kHkeyLocalMachine, "SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0x1, key);
  if (opened == 0) {
    uint32_t type = 0, size = 0;
    std::string data;
    const int32_t asked = reg.RegQueryValueExA(key, "PendingFileRenameOperations", type, nullptr, size);
    if (asked == 0 &&
        reg.RegQueryValueExA(key, "PendingFileRenameOperations", type, &data, size) == 0) {
      // Pairs of NUL-ended names: the source, then the target (empty: delete).
      std::vector<std::string> names;
      size_t start = 0;
      while (start < data.size()) {
        size_t end = data.find('\0', start);
        if (end == std::string::npos) end = data.size();
        names.push_back(StripMovePrefixes(data.substr(start, end - start)));
        start = end + 1;
      }
      // A value ends in an empty string: it is no pair.
      while (!names.empty() && names.back().empty() && names.size() % 2) names.pop_back();
      for (size_t i = 0; i < names.size(); i += 2)
        moves.push_back({names[i], i + 1 < names.size() ? names[i + 1] : std::string()});
    } else if (asked != kNotFound) {
      read = false;
    }
    reg.RegCloseKey(key);
  } else if (opened != kNotFound) {
    read = false;
  }
  const std::string ini = GetWindowsFolder(run) + "WININIT.INI";
  if (auto reader = run.platform.files.OpenForReading(ini)) {
    std::string line;
    ReadResult r;
    while ((r = reader->ReadLine(line)) == ReadResult::Line) {
      const size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      moves.push_back({Trim(line.substr(eq + 1)), Trim(line.substr(0, eq)), true});
    }
    if (r == ReadResult::Error) read = false;
  } else if (!run.platform.files.Find(ini).empty()) {
    read = false;
  }
  if (whole) *whole = read;
  return moves;
}

void RemoveStaleTemps(Run& run, const std::string& folder) {
  if (!run.foldersSwept.insert(UpperCp1250(folder)).second) return;
  FilesPort& files = run.platform.files;
  std::vector<std::string> candidates;
  for (const FoundFile& f : files.Find(folder + "\\" + kTempPrefix + "*" + kTempSuffix)) {
    if ((f.Attributes & kAttrDirectory) || !IsOurTempName(f.Name) || !LeftOver(run, f.Name)) continue;
    candidates.push_back(folder + "\\" + f.Name);
  }
  for (const FoundFile& f : files.Find(folder + "\\xx*.bak"))
    if (!(f.Attributes & kAttrDirectory) && IsStagedName(f.Name))
      candidates.push_back(folder + "\\" + f.Name);
  if (candidates.empty()) return;
  // Another run stages its copy and records its move under this lock: a
  // staged copy not named yet is never one that is about to be.
  SharedListsLock lock(run);
  bool whole = false;
  const std::vector<PendingMove> moves = PendingMoves(run, &whole);
  // What the moves name cannot be told: nothing goes.
  if (!whole) return;
  std::set<std::string> named;
  for (const PendingMove& move : moves) {
    named.insert(UpperCp1250(move.source));
    named.insert(UpperCp1250(move.target));
  }
  for (const std::string& path : candidates) {
    // Moves name files as the boot reads them, WININIT.INI by short names.
    if (named.count(UpperCp1250(path)) || named.count(UpperCp1250(files.PathAtBoot(path))) ||
        named.count(UpperCp1250(files.ShortPath(path))))
      continue;
    RemoveQuietly(run, path);
  }
}

PutResult PutInPlace(Run& run, const std::string& temp, const std::string& target,
                     PutDetail* detail) {
  FilesPort& files = run.platform.files;
  PutDetail local;
  PutDetail& d = detail ? *detail : local;
  uint32_t error = 0;
  // Another process that only reads the file (a second run checking its
  // version, a virus scanner) keeps it open for a moment: a few short
  // tries before it counts as in use and waits for the next start.
  for (int tries = 0;; ++tries) {
    const FileDone moved =
        files.MoveFileEx(temp, target, kMoveFileReplaceExisting | kMoveFileWriteThrough);
    if (moved) return PutResult::Done;
    error = moved.error;
    if (error == kErrorCallNotImplemented) break;
    bool letGo = false;
    if (error == kErrorAccessDenied) {
      if (!d.attributesCleared && ClearRefusingAttributes(run, target)) {
        d.attributesCleared = true;
        continue;
      }
      // A running program or DLL refuses the rename with access denied
      // too (and some systems refuse it while anyone has the file open):
      // it is in use when it cannot be opened for sharing's sake, and was
      // so a moment ago when it opens now. Only a denial that lasts is
      // one of rights.
      const uint32_t why = files.WriteOpenError(target);
      if (IsInUseError(why)) error = why;
      letGo = why == 0;
    }
    if (!(IsInUseError(error) || letGo) || tries >= kBusyTries) break;
    run.platform.clock.Pause(kBusyPauseMs);
  }
  d.error = error;
  if (error != kErrorCallNotImplemented) return IsInUseError(error) ? PutResult::TargetBusy : PutResult::Failed;
  // Windows 95, 98 and Me: the old file goes, and the complete new one
  // takes its name at once.
  if (!files.DeleteFile(target) && Present(run, target)) {
    if (!ClearRefusingAttributes(run, target)) return PutResult::TargetBusy;
    d.attributesCleared = true;
    if (!files.DeleteFile(target) && Present(run, target)) return PutResult::TargetBusy;
  }
  // From here the old file is gone: the complete copy is all there is.
  for (int tries = 0;; ++tries) {
    if (files.MoveFile(temp, target)) return PutResult::Done;
    const FileDone copied = files.CopyFile(temp, target, false);
    if (copied) {
      RemoveQuietly(run, temp);
      return PutResult::Done;
    }
    d.error = copied.error;
    if (tries >= kBusyTries) break;
    run.platform.clock.Pause(kBusyPauseMs);
  }
  d.tempKept = true;
  TraceIgnored(run, "the new file stays as " + temp + " for " + target);
  return PutResult::Failed;
}

TempCopy CopyBeside(Run& run, const std::string& source, const std::string& folder) {
  FilesPort& files = run.platform.files;
  TempCopy out;
  for (uint32_t n = 0; n < kNamesPerOwner; ++n) {
    const std::string temp = NextTempPath(run, folder);
    // Fail-if-exists: the name is made only by this copy.
    if (const FileDone copied = files.CopyFile(source, temp, true); !copied) {
      out.error = copied.error;
      // One of this run's names left by an earlier process: the next name.
      if (out.error == kErrorFileExists || out.error == kErrorAlreadyExists) continue;
      // The source is there but could not be read (held open, a bad
      // sector): a copy of nothing.
      out.sourceUnreadable = !files.OpenBinary(source);
      if (Present(run, temp)) RemoveQuietly(run, temp);
      return out;
    }
    FileDone flushed = files.FlushFile(temp);
    out.error = flushed.error;
    // A read-only stored copy gives a read-only copy, which cannot be opened
    // to be flushed: writable for the flush, read-only again in its place.
    // Asked only then: a directory search per copied file costs more than
    // the flush of a small one.
    if (!flushed && out.error == kErrorAccessDenied) {
      const std::vector<FoundFile> made = files.Find(temp);
      const uint32_t attributes = made.size() == 1 ? made[0].Attributes : 0;
      if (attributes & kAttrReadOnly) {
        files.SetAttributes(temp, attributes & ~kAttrReadOnly);
        flushed = files.FlushFile(temp);
        out.error = flushed.error;
        files.SetAttributes(temp, attributes);
      }
    }
    if (!flushed) {
      RemoveQuietly(run, temp);
      return out;
    }
    out.path = temp;
    return out;
  }
  return out;
}

Replacement ReplaceFromCopy(Run& run, const std::string& source, const std::string& target) {
  Replacement r;
  const TempCopy copy = CopyBeside(run, source, FolderOf(target));
  if (copy.path.empty()) {
    r.error = copy.error;
    r.sourceUnreadable = copy.sourceUnreadable;
    return r;
  }
  PutDetail detail;
  r.result = PutInPlace(run, copy.path, target, &detail);
  if (r.result == PutResult::TargetBusy) {
    r.staged = copy.path;
  } else if (r.result == PutResult::Failed) {
    r.error = detail.error;
    r.attributesRefused = detail.attributesCleared;
    r.newFileKept = detail.tempKept;
    if (!detail.tempKept) RemoveQuietly(run, copy.path);
  }
  return r;
}

FileDone WriteWholeFile(Run& run, const std::string& target, const std::vector<std::string>& lines) {
  FilesPort& files = run.platform.files;
  const std::string folder = FolderOf(target);
  RemoveStaleTemps(run, folder);
  // This run's names are its own; one that is there was left by an earlier
  // process with the same number.
  std::string temp = NextTempPath(run, folder);
  for (uint32_t n = 1; n < kNamesPerOwner && Present(run, temp); ++n) temp = NextTempPath(run, folder);
  const OpenedWriter opened = files.OpenForWriting(temp);
  if (!opened.writer) return FileDone::Failed(opened.error);
  // Every line is tried; the last failure's error stands (a full disk
  // fails them all alike).
  FileDone done;
  for (const std::string& line : lines)
    if (const FileDone written = opened.writer->WriteLine(line); !written) done = written;
  if (const FileDone closed = opened.writer->Close(); !closed) done = closed;
  PutDetail detail;
  if (done) {
    std::vector<FoundFile> old = files.Find(target);
    const uint32_t keep = old.size() == 1 ? old[0].Attributes & (kAttrHidden | kAttrSystem) : 0;
    if (keep) files.SetAttributes(temp, keep);
    const PutResult put = PutInPlace(run, temp, target, &detail);
    // A target in use is reported as in use, whatever the last try met.
    if (put == PutResult::TargetBusy)
      done = FileDone::Failed(IsInUseError(detail.error) ? detail.error : kErrorSharingViolation);
    else if (put == PutResult::Failed)
      done = FileDone::Failed(detail.error);
  }
  if (!done && !detail.tempKept) RemoveQuietly(run, temp);
  return done;
}

std::string SharedListsLockName(Run& run) { return Machinewide(run, "ORDOVAN-SHARED-LISTS"); }

SharedListsLock::SharedListsLock(Run& run) : run_(run) {
  const LockResult r = run.platform.locks.AcquireSharedListsLock(SharedListsLockName(run),
                                                                  kSharedListsWaitMs);
  held_ = r == LockResult::Acquired || r == LockResult::AcquiredAfterWait;
  if (!held_) TraceIgnored(run, "shared lists written without their lock");
}

SharedListsLock::~SharedListsLock() {
  if (held_) run_.platform.locks.ReleaseSharedListsLock();
}

}  // namespace ordovan
