// The end of the process. Only the start-up ends it: a step below that
// must end the run returns a RunEnd, and its callers pass it up to here.
#pragma once

#include <cstdint>

#include "core/Run.h"

namespace ordovan {

// Ends the process at once with the code as its exit status. An elevated
// instance ends with the handover code "end with code" instead; an
// unattended run with the status of UnattendedExitStatus.
[[noreturn]] void EndProgram(Run& run, int32_t code);
// Ends an elevated instance with a handover code.
[[noreturn]] void EndWithHandover(Run& run, Handover what, int32_t code);
// Carries out the end a step returned: the finish an elevated instance
// handed back (the main program started as this user, or the restart
// window), then the end with its code.
[[noreturn]] void EndRun(Run& run, const RunEnd& end);
// EndRun when a step returned an end; the run goes on otherwise.
void EndIfEnding(Run& run, const Ending& ending);

}  // namespace ordovan
