// What Ordovan would do on a described machine: the program's own component
// pass, run line by line on a simulated machine, its records turned into
// one step per line of INSTALL.LST. Nothing on the real disk is touched.
#pragma once

#include <string>
#include <vector>

#include "lint/Machine.h"
#include "lint/Product.h"

namespace ordovan::lint {

// How a step reads in the report: nothing to do, a change, or a problem.
enum class StepKind { Quiet, Change, Problem };

struct DryRunStep {
  int Line = 0;
  std::string FileName;  // UTF-8
  std::string Target;    // full Windows path on the machine, UTF-8; "" when unknown
  std::string Action;    // "up to date", "copy", "replace at restart", ...
  StepKind Kind = StepKind::Quiet;
  std::vector<std::string> Notes;  // what the user and the log would see, UTF-8
};

struct DryRunResult {
  bool HasList = false;
  std::vector<DryRunStep> Steps;
  bool RestartNeeded = false;
  int ExitCode = 0;  // what the pass leaves in the run's exit code
};

DryRunResult DryRun(const ProductFolder& product, const MachineDescription& machine);

}  // namespace ordovan::lint
