// The preparation of a run: the central definition, the folders, and the
// decision between a quick and a full check by the marker list.
#pragma once

#include <string>

namespace ordovan {

class Run;

void CheckInstallation(Run& run);
bool RestartedForThisVersion(Run& run);
void WriteRestartMarker(Run& run);
// The marker folder "velkor\" below the common files folder, and the marker
// list of this product in it.
std::string MarkerFolder(Run& run);
std::string MarkerList(Run& run);

}  // namespace ordovan
