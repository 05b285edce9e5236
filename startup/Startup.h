// Start-up, the run log, the preparation and the finish of a run.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Ports.h"

namespace ordovan {

class Run;

// ---- modPublic: start-up
// The program: instance test, OS gate, the run. Returns the process's exit
// code when the run did not end the process itself.
int32_t Main(Run& run);
// The check window's initialisation: the whole run.
void InitializeRun(Run& run);

OsVersionRecord GetOsVersion(Run& run);
int32_t OsCodeOf(const OsVersionRecord& v);
int32_t GetOsCode(Run& run);
std::string ServicePackOf(const std::string& sServicePackText);
std::string GetServicePack(Run& run);
bool IsNT(Run& run);
// The time of day in seconds since midnight, single precision.
float SecondsSinceMidnight(const LocalTime& t);

struct Switches {
  bool Req = false, R = false, V = false, H = false;
  std::string CommandRest;
};
// Reads REQ, R, V, H from a command line and strips them.
Switches ParseSwitches(const std::string& sCommandLine);

// ---- run log
inline constexpr const char* LogName = "ordlog";
void WriteLog(Run& run, const std::string& sLogName, const std::string& sText);
void WriteLog(Run& run, const std::string& sText);  // to LogName
void WriteRunHeader(Run& run);
void WriteClosingBlock(Run& run);
// "yyyy.mm.dd hh:mm:ss"
std::string FormatStamp(const LocalTime& t);

// ---- preparation
std::string GetCentralField(Run& run, int32_t nField);
// The field rule of KOZPONT.DEF applied to a file's whole content.
std::string CentralFieldOf(const std::string& sFileContent, int32_t nField);
void RunCheck(Run& run);
bool CheckRestartMarker(Run& run);
void WriteRestartMarker(Run& run);

// ---- started programs
// A path in double quotes, for the start of a command line: unquoted, a path
// with blanks lets Windows start another program (C:\Program.exe).
std::string Quoted(const std::string& sPath);

// ---- finish
void FinishOfRunCheck(Run& run);
void FinishRun(Run& run);
void RunWithoutComponentList(Run& run);

}  // namespace ordovan
