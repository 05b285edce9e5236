// The one way this program writes over a file: a complete copy beside it
// under a temporary name of ours, flushed, and renamed into its place, so
// that a kill, a crash or a full disk leaves the old file or the new one,
// never a torn one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ordovan {

class Run;

// The temporary files this program writes beside a file it replaces:
// "~ordovan-" and eight hexadecimal digits, ".tmp". Nothing else has such
// a name, so a run may remove the ones an earlier run left behind.
bool IsOurTempName(const std::string& name);
// Removes, once per run and folder, the temporary files of ours that an
// earlier run left in the folder (no trailing "\"), except any that a
// pending delayed move or WININIT.INI names. Call it holding the lock.
void RemoveStaleTemps(Run& run, const std::string& folder);

// How a complete temporary file went over its target.
enum class PutResult {
  Done,        // the target is the new file
  TargetBusy,  // the target is in use: it and the temporary file are as they were
  Failed,      // the target is as it was, the temporary file removed
};

// Renames a complete, flushed file over the target in one step (on
// Windows 95, 98 and Me, which cannot, the target is deleted first).
PutResult PutInPlace(Run& run, const std::string& temp, const std::string& target);

struct Replacement {
  PutResult result = PutResult::Failed;
  std::string staged;  // TargetBusy: the complete copy beside the target
  uint32_t error = 0;  // Failed: the system's error code
  bool sourceUnreadable = false;  // Failed because the source could not be read
};
// Copies the source beside the target under a temporary name of ours,
// flushes it and puts it in place. The target is never touched before its
// replacement is complete.
Replacement ReplaceFromCopy(Run& run, const std::string& source, const std::string& target);

// Writes the lines (each ended by CR LF) as the whole new content of the
// target, the same way; keeps the target's hidden and system attributes.
bool WriteWholeFile(Run& run, const std::string& target, const std::vector<std::string>& lines);

}  // namespace ordovan
