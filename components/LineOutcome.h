// What the component pass made of one line of INSTALL.LST: what its checks
// found, what was done about it, and with what result. The counters, the
// run's exit code, the lint's dry run and the line's report (LineReport)
// are read from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "components/ReplaceAtRestart.h"
#include "core/Run.h"

namespace ordovan {

// What the checks found.
enum class LineState {
  UpToDate,
  Outdated,      // older, or (full check) other bytes than the stored copy
  Missing,       // no installed file
  UnknownMacro,  // the folder holds a macro the program does not know: not checked
};

// What was done about a line that needs its stored copy.
enum class LineAction {
  None,              // nothing to do
  Copied,            // the stored copy is in place
  StagedForRestart,  // in use: replaced at the next Windows start
  StaysOld,          // in use, and this run already follows such a restart
  SkippedBitmap,     // a bitmap in a quick run is left as it is
  NotReplaced,       // the copy error: no folder, no stored copy, or the copy failed
  Stopped,           // the wait for another run's repair ran out: nothing written
};

// Why the stored copy is not in place, as the user is told.
enum class CopyProblem {
  None,
  NoStoredCopy,  // missing or unreadable: nothing was touched
  CopyFailed,    // the copy did not take, and no restart will mend it
};

enum class RegistrationKind { ExeServer, TypeLibrary, ComServer };

// One registration call the line made: after its copy, or as the verbose
// run's verification. result: 0 done, else the system's code (an EXE
// server: 1 when it could not be started). reported: its result went to
// the lists and the log, and a failure counts in the closing block.
struct RegistrationCall {
  RegistrationKind kind = RegistrationKind::ComServer;
  bool verification = false;
  int32_t result = 0;
  bool reported = false;
};

struct LineOutcome {
  std::string fileName;
  std::string folder;  // the target folder as expanded, with "\"
  std::string target;  // the installed file's full path
  LineState state = LineState::UpToDate;
  bool storedCopyMissing = false;
  // A file without version resource whose length differed from its stored
  // copy's was overwritten without a word.
  bool overwrittenQuietly = false;
  // The last look's sizes: the installed file's (-1 when not known) and
  // the list's.
  int32_t installedSize = -1;
  int32_t requiredSize = 0;
  // The last look's quiet overwrite did not happen (error: the system's code).
  bool quietOverwriteFailed = false;
  uint32_t quietOverwriteError = 0;
  LineAction action = LineAction::None;
  // The copy's problems: the target folder could not be made, and why the
  // stored copy is not in place.
  bool noFolder = false;
  CopyProblem copyProblem = CopyProblem::None;
  // A file in use: its replacement at the next Windows start, as far as it
  // went (empty when none was tried).
  RestartSchedule schedule;
  // The system's code of the failed copy or schedule; 0 when none or unknown.
  uint32_t error = 0;
  // Counted in the closing block's copy errors.
  bool copyError = false;
  // Windows File Protection guards the file about to be replaced.
  bool fileProtected = false;
  std::vector<RegistrationCall> registrations;
  // Registering a DLL/OCX server was refused for want of rights: the user
  // is told, and the line ends the run.
  bool refusedForRights = false;
  // The line ended the run (an elevated instance did it, or registering
  // lacked the rights); nothing after it runs.
  Ending ending;

  bool NeedsStoredCopy() const { return state == LineState::Outdated || state == LineState::Missing; }
};

}  // namespace ordovan
