// The run log install\ordlog.DBG: one time-stamped line per call, written
// only in a verbose or an unattended run, opened and closed per line.
#pragma once

#include <string>

#include "platform/Ports.h"

namespace ordovan {

class Run;

// One line of the run log, time-stamped.
void WriteLog(Run& run, const std::string& text);
// True when WriteLog writes: a verbose or an unattended run.
bool LogIsOn(const Run& run);
void WriteRunHeader(Run& run);
// Makes the run verbose from here on; a run that was not logging yet
// writes the run's header first.
void BecomeVerbose(Run& run);
void WriteClosingBlock(Run& run);
// "yyyy.mm.dd hh:mm:ss"
std::string FormatStamp(const LocalTime& t);

}  // namespace ordovan
