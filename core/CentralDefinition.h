// KOZPONT.DEF, the central definition: numbered fields separated by ";".
#pragma once

#include <cstdint>
#include <string>

namespace ordovan {

class Run;

// One field (numbered from 1) of the program folder's KOZPONT.DEF; logs
// the value it read.
std::string GetCentralField(Run& run, int32_t field);
// The field rule of KOZPONT.DEF applied to a file's whole content.
std::string CentralFieldOf(const std::string& fileText, int32_t field);
// True when a folder name of KOZPONT.DEF names one folder by a plain name:
// not empty, not rooted, and without "..", "/", ":" or a control character.
// Anything else would steer the paths built from it (the marker list, the
// uninstaller) out of the folders they belong in.
bool IsPlainFolderName(const std::string& name);

}  // namespace ordovan
