#include "core/SafeFiles.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <set>

#include "core/Paths.h"
#include "core/Run.h"
#include "core/Text.h"

namespace ordovan {

namespace {

constexpr const char* kTempPrefix = "~ordovan-";
constexpr const char* kTempSuffix = ".tmp";

std::string FolderOf(const std::string& path) {
  const size_t p = path.find_last_of('\\');
  return p == std::string::npos ? std::string() : path.substr(0, p);
}

bool Present(Run& run, const std::string& path) { return !run.platform.files.Find(path).empty(); }

// A free temporary name of ours in the folder.
std::string OurTempPath(Run& run, const std::string& folder) {
  for (uint32_t n = 0;; ++n) {
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(n));
    const std::string path = folder + "\\" + kTempPrefix + hex + kTempSuffix;
    if (!Present(run, path) || n == 0xFFFFu) return path;
  }
}

void RemoveQuietly(Run& run, const std::string& path) {
  FilesPort& files = run.platform.files;
  if (!files.DeleteFile(path)) {
    files.SetAttributes(path, 0);  // a read-only stored copy gives a read-only copy
    if (!files.DeleteFile(path)) TraceIgnored(run, "temporary file left: " + path);
  }
}

// Full paths that a pending delayed move or WININIT.INI names, in upper case.
std::set<std::string> NamedByPendingMoves(Run& run) {
  std::set<std::string> names;
  RegistryPort& reg = run.platform.registry;
  RegKey key = 0;
  if (reg.RegOpenKeyExA(kHkeyLocalMachine, "SYSTEM\\CurrentControlSet\\Control\\Session Manager",
                        0x1, key) == 0) {
    uint32_t type = 0, size = 0;
    std::string data;
    if (reg.RegQueryValueExA(key, "PendingFileRenameOperations", type, nullptr, size) == 0 &&
        reg.RegQueryValueExA(key, "PendingFileRenameOperations", type, &data, size) == 0) {
      size_t start = 0;
      while (start < data.size()) {
        size_t end = data.find('\0', start);
        if (end == std::string::npos) end = data.size();
        std::string name = data.substr(start, end - start);
        if (!name.empty() && name[0] == '!') name.erase(0, 1);
        if (name.rfind("\\??\\", 0) == 0) name.erase(0, 4);
        if (!name.empty()) names.insert(UpperCp1250(name));
        start = end + 1;
      }
    }
    reg.RegCloseKey(key);
  }
  if (auto reader = run.platform.files.OpenForReading(GetWindowsFolder(run) + "WININIT.INI")) {
    std::string line;
    while (reader->ReadLine(line) == ReadResult::Line) {
      const size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      names.insert(UpperCp1250(Trim(line.substr(0, eq))));
      names.insert(UpperCp1250(Trim(line.substr(eq + 1))));
    }
  }
  return names;
}

// How long a reader may hold a file that is being replaced: 5 × 100 ms.
constexpr int kBusyTries = 5;
constexpr uint32_t kBusyPauseMs = 100;

bool IsBusyError(uint32_t error) {
  return error == kErrorAccessDenied || error == kErrorSharingViolation ||
         error == kErrorLockViolation || error == kErrorUserMappedFile;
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

void RemoveStaleTemps(Run& run, const std::string& folder) {
  if (!run.foldersSwept.insert(UpperCp1250(folder)).second) return;
  std::vector<FoundFile> found = run.platform.files.Find(folder + "\\" + kTempPrefix + "*" + kTempSuffix);
  std::optional<std::set<std::string>> pending;
  for (const FoundFile& f : found) {
    if ((f.Attributes & kAttrDirectory) || !IsOurTempName(f.Name)) continue;
    const std::string path = folder + "\\" + f.Name;
    if (!pending) pending = NamedByPendingMoves(run);
    if (pending->count(UpperCp1250(path))) continue;
    RemoveQuietly(run, path);
  }
}

PutResult PutInPlace(Run& run, const std::string& temp, const std::string& target) {
  FilesPort& files = run.platform.files;
  uint32_t error = 0;
  // Another process that only reads the file (a second run checking its
  // version, a virus scanner) keeps it open for a moment: a few short
  // tries before it counts as in use and waits for the next start.
  for (int tries = 0;; ++tries) {
    if (files.MoveFileEx(temp, target, kMoveFileReplaceExisting | kMoveFileWriteThrough))
      return PutResult::Done;
    error = files.LastError();
    if (!IsBusyError(error) || tries == kBusyTries) break;
    run.platform.system.Pause(kBusyPauseMs);
  }
  if (error != kErrorCallNotImplemented) return IsBusyError(error) ? PutResult::TargetBusy : PutResult::Failed;
  // Windows 95, 98 and Me: the old file goes, and the complete new one
  // takes its name at once.
  if (!files.DeleteFile(target) && Present(run, target)) return PutResult::TargetBusy;
  if (files.MoveFile(temp, target)) return PutResult::Done;
  if (files.CopyFile(temp, target, false)) {
    RemoveQuietly(run, temp);
    return PutResult::Done;
  }
  return PutResult::Failed;
}

Replacement ReplaceFromCopy(Run& run, const std::string& source, const std::string& target) {
  FilesPort& files = run.platform.files;
  Replacement r;
  const std::string temp = OurTempPath(run, FolderOf(target));
  if (!files.CopyFile(source, temp, true)) {
    r.error = files.LastError();
    // The source is there but could not be read (held open, a bad
    // sector): a copy of nothing.
    r.sourceUnreadable = !files.OpenBinary(source);
    if (Present(run, temp)) RemoveQuietly(run, temp);
    return r;
  }
  // A read-only stored copy gives a read-only copy, which cannot be opened
  // to be flushed: writable for the flush, read-only again in its place.
  const std::vector<FoundFile> made = files.Find(temp);
  const uint32_t attributes = made.size() == 1 ? made[0].Attributes : 0;
  if (attributes & kAttrReadOnly) files.SetAttributes(temp, attributes & ~kAttrReadOnly);
  const bool flushed = files.FlushFile(temp);
  r.error = flushed ? 0 : files.LastError();
  if (attributes & kAttrReadOnly) files.SetAttributes(temp, attributes);
  if (!flushed) {
    RemoveQuietly(run, temp);
    return r;
  }
  r.result = PutInPlace(run, temp, target);
  if (r.result == PutResult::TargetBusy) {
    r.staged = temp;
  } else if (r.result == PutResult::Failed) {
    r.error = files.LastError();
    RemoveQuietly(run, temp);
  }
  return r;
}

bool WriteWholeFile(Run& run, const std::string& target, const std::vector<std::string>& lines) {
  FilesPort& files = run.platform.files;
  const std::string folder = FolderOf(target);
  RemoveStaleTemps(run, folder);
  const std::string temp = OurTempPath(run, folder);
  std::unique_ptr<LineWriter> writer = files.OpenForWriting(temp);
  if (!writer) return false;
  bool ok = true;
  for (const std::string& line : lines) ok = writer->WriteLine(line) && ok;
  ok = writer->Close() && ok;
  if (ok) {
    std::vector<FoundFile> old = files.Find(target);
    const uint32_t keep = old.size() == 1 ? old[0].Attributes & (kAttrHidden | kAttrSystem) : 0;
    if (keep) files.SetAttributes(temp, keep);
    ok = PutInPlace(run, temp, target) == PutResult::Done;
  }
  if (!ok) RemoveQuietly(run, temp);
  return ok;
}

}  // namespace ordovan
