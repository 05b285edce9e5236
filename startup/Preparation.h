// The preparation of a run: the central definition, the folders, and the
// decision between a quick and a full check by the marker list.
#pragma once

#include <string>

#include "core/RunSetup.h"

namespace ordovan {

class Run;

void CheckInstallation(Run& run);
bool RestartedForThisVersion(Run& run);
void WriteRestartMarker(Run& run);
// The marker folder "velkor\" below the common files folder, and the marker
// list of this product in it.
std::string MarkerFolder(Run& run);
std::string MarkerList(Run& run);

// The steps that fill in the run's setup, shared with the lint's simulated
// run. The central definition's fields the run needs, from the text of
// KOZPONT.DEF (empty when there is none).
void TakeDefinitionFields(RunSetup& setup, const std::string& centralText);
// The Windows, system, base and common files folders.
void FindFolders(RunSetup& setup, Run& run);

}  // namespace ordovan
