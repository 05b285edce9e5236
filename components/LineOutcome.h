// What the component pass made of one line of INSTALL.LST: what its checks
// found, what was done about it, and with what result. The counters, the
// run's exit code and the lint's dry run are read from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
  std::string target;  // the installed file's full path
  LineState state = LineState::UpToDate;
  bool storedCopyMissing = false;
  // A file without version resource whose length differed from its stored
  // copy's was overwritten without a word.
  bool overwrittenQuietly = false;
  LineAction action = LineAction::None;
  // The system's code of the failed copy or schedule; 0 when none or unknown.
  uint32_t error = 0;
  // Counted in the closing block's copy errors.
  bool copyError = false;
  // Windows File Protection guards the file about to be replaced.
  bool fileProtected = false;
  std::vector<RegistrationCall> registrations;
  // The line ended the run (an elevated instance did it, or registering
  // lacked the rights); nothing after it runs.
  Ending ending;

  bool NeedsStoredCopy() const { return state == LineState::Outdated || state == LineState::Missing; }
};

}  // namespace ordovan
