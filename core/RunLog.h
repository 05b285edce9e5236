// The run log install\ordlog.DBG: one time-stamped line per call, written
// only in a verbose run, opened and closed per line.
#pragma once

#include <string>

#include "platform/Ports.h"

namespace ordovan {

class Run;

inline constexpr const char* LogName = "ordlog";
void WriteLog(Run& run, const std::string& sLogName, const std::string& sText);
void WriteLog(Run& run, const std::string& sText);  // to LogName
void WriteRunHeader(Run& run);
void WriteClosingBlock(Run& run);
// "yyyy.mm.dd hh:mm:ss"
std::string FormatStamp(const LocalTime& t);

}  // namespace ordovan
