// What the user and the run log are told about one line of INSTALL.LST:
// the check window's list entries, the log lines and the message boxes,
// written from what the pass recorded of the line (its PassLine and
// LineOutcome) alone. The pass calls one function per phase, at the
// phase's end, so that each report comes where the user expects it: a
// message box before the next action, a registration's report after the
// copy's, and between the repair lock's wait messages.
#pragma once

#include "components/PassLine.h"
#include "components/ReplaceAtRestart.h"

namespace ordovan {

class Run;

// A folder that holds a macro the program does not know: the error box.
void ReportUnknownMacro(Run& run, const PassLine& line);
// One look at the installed file: a quiet overwrite that did not happen
// and (unless the look was the quiet second one) a missing stored copy.
void ReportLook(Run& run, const PassLine& line, bool quiet);
// A file that needs nothing: its line in the check window.
void ReportUpToDate(Run& run, const PassLine& line);
// The copy of the stored copy: each of its problems, shown and logged.
void ReportCopy(Run& run, const PassLine& line);
// A file in use: the restart it waits for, or that this run already
// follows, with the scheduling's own lines.
void ReportRestart(Run& run, const PassLine& line);
// The scheduling of a replacement at the next Windows start, as logged.
void ReportRestartSchedule(Run& run, const RestartSchedule& schedule);
// The registration after the copy (or the verbose run's verification):
// the plain copy's report, each reported call's result, and the refusal
// for want of rights.
void ReportRegistrations(Run& run, const PassLine& line, bool verification);

}  // namespace ordovan
