// The component pass over INSTALL.LST.
#pragma once

#include <functional>

#include "components/ListLine.h"

namespace ordovan {

class Run;

// Every line of INSTALL.LST meant for this system, in order, without
// comments; stops when `visit` returns true or a line cannot be read.
void ForEachLineOfThisSystem(Run& run, const std::function<bool(const ComponentLine&)>& visit);

// The whole pass: every line of INSTALL.LST meant for this system.
void RunComponentPass(Run& run);

}  // namespace ordovan
