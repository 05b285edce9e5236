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

// One field (numbered from 1) of the program folder's KOZPONT.DEF; logs
// the value it read.
std::string GetCentralField(Run& run, int32_t field);
inline std::string GetCentralField(Run& run, CentralField field) {
  return GetCentralField(run, static_cast<int32_t>(field));
}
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
