// One line of INSTALL.LST on its way through the component pass.
#pragma once

#include <string>

#include "components/LineOutcome.h"
#include "components/ListLine.h"

namespace ordovan {

struct PassLine {
  ComponentLine fields;
  std::string targetPath;          // target folder (with "\") and file name
  bool reported = false;           // something about the line is reported (LineReport)
  std::string versionText = "-";   // "installed - required", or "-"
  LineOutcome outcome;             // what the pass made of it
};

}  // namespace ordovan
