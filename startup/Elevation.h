// Administrator rights for standard users on Windows Vista and later.
#pragma once

#include <string>

namespace ordovan {

class Run;

// Put first on the command line of the elevated instance; it only keeps
// that instance from asking again and from starting the main program.
inline constexpr const char* kElevatedSwitch = "/ORDOVAN-ELEVATED";
// Removes the switch when it is the first word; true when it was there.
bool TakeElevatedSwitch(std::string& commandLine);
// Removes `word` (upper case) and the blank behind it when it is the first
// word of the command line, in any case; true when it was there.
bool TakeFirstWord(std::string& commandLine, const std::string& word);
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
