// The component pass over INSTALL.LST.
#pragma once

namespace ordovan {

class Run;

// The whole pass: every line of INSTALL.LST meant for this system.
void RunComponentPass(Run& run);

}  // namespace ordovan
