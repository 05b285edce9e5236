// Replacing a file that is in use: a copy under a free temporary name,
// moved over the old file at the next Windows start (a delayed move on the
// NT family, the "[rename]" section of WININIT.INI on Windows 95, 98, Me).
#pragma once

#include <string>

namespace ordovan {

class Run;

// Stages the file under a free temporary name and schedules it for the
// next Windows start; writes no log line (ReportRestartSchedule does). Folders without trailing "\". staged, when given, is
// a complete copy already beside the file: it is renamed to the temporary
// name instead of copying again. True when the replacement is really
// scheduled (the staged copy exists and the move or the WININIT.INI entry
// was recorded); lacksRights when it failed for want of administrator
// rights, which the caller may then ask for. The rest is what the log
// says of it.
struct RestartSchedule {
  bool scheduled = false;
  bool lacksRights = false;
  std::string source;       // the stored copy; empty when nothing was tried
  std::string destination;  // the file it replaces
  // NT family: the staged copy's path, once the staging was tried; empty
  // otherwise.
  std::string stagedAs;
  bool delayedMove = false;  // NT family: the delayed move was asked for
  explicit operator bool() const { return scheduled; }
};
RestartSchedule ScheduleReplaceAtRestart(Run& run, const std::string& sourceFolder,
                                         const std::string& sourceName,
                                         const std::string& targetFolder,
                                         const std::string& targetName,
                                         const std::string& staged = "");
// The first of xx0.bak ... xx999999.bak that the folder does not hold.
std::string FreeTempName(Run& run, const std::string& folder);

}  // namespace ordovan
