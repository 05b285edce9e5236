// The top of the program: start-up, the preparation and the finish of a
// run, and the run together with its check window.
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
// The time of day in seconds since midnight, single precision.
float SecondsSinceMidnight(const LocalTime& t);

struct Switches {
  bool Req = false, R = false, V = false, H = false;
  std::string CommandRest;
};
// Reads REQ, R, V, H from a command line and strips them.
Switches ParseSwitches(const std::string& sCommandLine);

// ---- preparation
void RunCheck(Run& run);
bool CheckRestartMarker(Run& run);
void WriteRestartMarker(Run& run);

// ---- finish
void FinishOfRunCheck(Run& run);
void FinishRun(Run& run);
// Starts the main program from the program folder (the FinishRun command
// line, normal window); a failure to start is ignored.
void StartMainProgram(Run& run);
// The marker folder "velkor\" below the common files folder, and the marker
// list of this product in it.
std::string MarkerFolder(Run& run);
std::string MarkerList(Run& run);
void RunWithoutComponentList(Run& run);

// ---- administrator rights (Windows Vista and later)
// Put first on the command line of the elevated instance; it only keeps
// that instance from asking again and from starting the main program.
inline constexpr const char* kElevatedSwitch = "/ORDOVAN-ELEVATED";
// Removes the switch when it is the first word; true when it was there.
bool TakeElevatedSwitch(std::string& sCommandLine);
// Removes `word` (upper case) and the blank behind it when it is the first
// word of the command line, in any case; true when it was there.
bool TakeFirstWord(std::string& sCommandLine, const std::string& word);
// The command line of the run without our own first words.
std::string ArgumentsOfRun(Run& run);
// The rights of this run on NT 6.0 and later. A token that is not elevated
// (a standard account's, an administrator's limited one) may ask once. An
// elevated instance ends at once, with no answer, when anyone but
// administrators may change a file it would use; it and a run with an
// elevated or full token hold the stored copies while they use them.
void SetUpRightsRequest(Run& run);
// Once the run's folders are known, with raised rights: the installed files
// that the pass would load or start (registered servers, type libraries)
// and their folders must be beyond others' reach too. The elevated
// instance ends without an answer when they are not; a run that had its
// rights from the start goes on and says so.
void CheckInstalledFilesForRaisedRights(Run& run);

}  // namespace ordovan
