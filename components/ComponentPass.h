// The component pass over INSTALL.LST.
#pragma once

#include <functional>
#include <vector>

#include "components/LineOutcome.h"
#include "components/ListLine.h"

namespace ordovan {

// Every line of INSTALL.LST meant for this system, in order, without
// comments; stops when `visit` returns true or a line cannot be read.
void ForEachLineOfThisSystem(Run& run, const std::function<bool(const ComponentLine&)>& visit);

// What the pass made of each line it looked at, in order, and the end of
// the run when a line ended it (then no later line was looked at).
struct PassResult {
  std::vector<LineOutcome> lines;
  Ending ending;
};

// The closing block's counters and the run's exit code take in what the
// pass made of one line.
void CountOutcome(RunTally& tally, const LineOutcome& out);

// The whole pass: every line of INSTALL.LST meant for this system.
PassResult RunComponentPass(Run& run);

}  // namespace ordovan
