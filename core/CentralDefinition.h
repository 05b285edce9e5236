// KOZPONT.DEF, the central definition: numbered fields separated by ";".
#pragma once

#include <cstdint>
#include <string>

namespace ordovan {

class Run;

// The fields of KOZPONT.DEF that the program reads, by their numbers.
enum class CentralField : int32_t {
  ProductName = 10,       // the uninstall entry's key, and the name it shows
  MainProgram = 12,       // started at the end of a run
  AppFolderName = 20,     // the product's folder below the base folder
  SharedFolderName = 21,  // the folder the products share, below the base folder
  LaunchParameter = 22,   // handed to the main program
};

// The log line of a field of KOZPONT.DEF that a step takes from the
// run's setup: each step logs the values it uses, when it uses them.
void LogCentralField(Run& run, const std::string& value);
// The field rule of KOZPONT.DEF applied to a file's whole content.
std::string CentralFieldOf(const std::string& fileText, int32_t field);
inline std::string CentralFieldOf(const std::string& fileText, CentralField field) {
  return CentralFieldOf(fileText, static_cast<int32_t>(field));
}
// True when a folder name of KOZPONT.DEF names one folder by a plain name:
// not empty, not rooted, and without "..", "/", ":" or a control character.
// Anything else would steer the paths built from it (the marker list, the
// uninstaller) out of the folders they belong in.
bool IsPlainFolderName(const std::string& name);

}  // namespace ordovan
