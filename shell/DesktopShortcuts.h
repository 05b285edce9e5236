// Desktop shortcuts that still point into INSTALL\ORDOVAN or start in an
// INSTALL folder are moved one level up.
#pragma once

namespace ordovan {

class Run;

void FixDesktopShortcuts(Run& run);

}  // namespace ordovan
