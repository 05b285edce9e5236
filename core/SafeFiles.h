// The one way this program writes over a file: a complete copy beside it
// under a temporary name of ours, flushed, and renamed into its place, so
// that a kill, a crash or a full disk leaves the old file or the new one,
// never a torn one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/FilesPort.h"

namespace ordovan {

class Run;

// The temporary files this program writes beside a file it replaces:
// "~ordovan-" and eight hexadecimal digits, ".tmp". Nothing else has such
// a name. The first six digits name the run that made it (a number the
// run holds a system mark for until it ends), the last two count its
// names, so two runs never pick the same name, and a run can tell a live
// run's file from one that a run that has ended left behind.
bool IsOurTempName(const std::string& name);
// The staged copies of files in use: "xx", a number, ".bak".
bool IsStagedName(const std::string& name);
// Removes, once per run and folder (no trailing "\"), what earlier runs
// left there: temporary files of ours whose run has ended, and staged
// copies that no pending delayed move or WININIT.INI names. A live run's
// temporary file stays. Call it holding the repair lock, before this run
// makes a temporary file in the folder.
void RemoveStaleTemps(Run& run, const std::string& folder);

// How a complete temporary file went over its target.
enum class PutResult {
  Done,        // the target is the new file
  TargetBusy,  // the target is in use: it and the temporary file are as they were
  Failed,      // the target is as it was (or, see PutDetail, the new file kept)
};

struct PutDetail {
  uint32_t error = 0;              // Failed: the system's error code
  bool attributesCleared = false;  // its attributes refused the target: cleared, still refused
  // Windows 95, 98 and Me: the old file was deleted and the complete copy
  // could not take its name; it stays under its own.
  bool tempKept = false;
};
// Renames a complete, flushed file over the target in one step (on
// Windows 95, 98 and Me, which cannot, the target is deleted first). A
// target held by another program counts as in use; one refused for its
// read-only, hidden or system attribute has them cleared and is tried
// again; one refused otherwise (rights) fails.
PutResult PutInPlace(Run& run, const std::string& temp, const std::string& target,
                     PutDetail* detail = nullptr);

// A complete copy of the source under a new temporary name of ours in the
// folder (no trailing "\"), flushed. path is empty when it failed.
struct TempCopy {
  std::string path;
  uint32_t error = 0;
  bool sourceUnreadable = false;  // the source is there but could not be read
};
TempCopy CopyBeside(Run& run, const std::string& source, const std::string& folder);

struct Replacement {
  PutResult result = PutResult::Failed;
  std::string staged;  // TargetBusy: the complete copy beside the target
  uint32_t error = 0;  // Failed: the system's error code
  bool sourceUnreadable = false;  // Failed because the source could not be read
  bool attributesRefused = false;  // Failed: the target's attributes refused it
  bool newFileKept = false;  // Failed after the old file was deleted: see PutDetail
};
// Copies the source beside the target under a temporary name of ours,
// flushes it and puts it in place. The target is never touched before its
// replacement is complete.
Replacement ReplaceFromCopy(Run& run, const std::string& source, const std::string& target);

// Writes the lines (each ended by CR LF) as the whole new content of the
// target, the same way; keeps the target's hidden and system attributes.
// Not done: the error of the step that failed (a target in use: the
// sharing error).
FileDone WriteWholeFile(Run& run, const std::string& target, const std::vector<std::string>& lines);

// The machine-wide lock over the lists that several products write:
// restart.lst in the marker folder, WININIT.INI and the pending delayed
// moves. Held for one read-change-write, never while a window waits; a
// lock that cannot be had in time is gone without (each write is still
// whole). Nests.
class SharedListsLock {
 public:
  explicit SharedListsLock(Run& run);
  ~SharedListsLock();
  SharedListsLock(const SharedListsLock&) = delete;
  SharedListsLock& operator=(const SharedListsLock&) = delete;

 private:
  Run& run_;
  bool held_ = false;
};
std::string SharedListsLockName(Run& run);

// The replacements recorded for the next Windows start: the pending
// delayed moves (without "\\??\\" and "!") and WININIT.INI's entries
// (target=source), paths as recorded.
struct PendingMove {
  std::string source, target;
  bool wininit = false;  // an entry of WININIT.INI
};
// whole, when given, is false when either could not be read.
std::vector<PendingMove> PendingMoves(Run& run, bool* whole = nullptr);

}  // namespace ordovan
