// The path macros of INSTALL.LST folders: "$(WinSysPath)", "$(AppPath)", ...
#pragma once

#include <string>

#include "core/Macros.h"

namespace ordovan {

class Run;

// Removes every ".." with the folder before it ("A\B\..\C" -> "A\C").
std::string ResolveDotDot(const std::string& path);
// The macros of INSTALL.LST folders, from the run setup's folders.
MacroTable ComponentPassMacros(Run& run);
// The target folder of a list line, ending in "\".
std::string ExpandFolderMacros(Run& run, const std::string& folder);

}  // namespace ordovan
