// The report: aligned text for people (coloured on a terminal), JSON for
// build pipelines, and the exit status.
#pragma once

#include <string>
#include <vector>

#include "lint/DryRun.h"
#include "lint/Lint.h"

namespace ordovan::lint {

struct Report {
  std::string Folder;  // as given on the command line
  std::vector<Finding> Findings;
  const DryRunResult* Dry = nullptr;  // with --machine
  const MachineDescription* Machine = nullptr;
};

std::string FormatText(const Report& r, bool withColour);
std::string FormatJson(const Report& r);
// SARIF 2.1.0: one result per finding, on the file and line it concerns
// (relative to the program folder, uriBaseId PROGRAMFOLDER); every finding
// code is a rule of the driver.
std::string FormatSarif(const Report& r);

// 2 with an error, 1 with warnings when strict, else 0.
int ExitStatus(const std::vector<Finding>& findings, bool strict);

}  // namespace ordovan::lint
