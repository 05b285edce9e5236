// The path macros of INSTALL.LST folders: "$(WinSysPath)", "$(AppPath)", ...
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ordovan {

class Run;

// Removes every ".." with the folder before it ("A\B\..\C" -> "A\C").
std::string ResolveDotDot(const std::string& sPath);
// A macro table: (macro, value) pairs, applied in order.
using MacroTable = std::vector<std::pair<std::string, std::string>>;
std::string ApplyMacros(const std::string& sText, const MacroTable& macros);
// The macros of INSTALL.LST folders, from the run state's folders.
MacroTable ComponentPassMacros(Run& run);
// The target folder of a list line, ending in "\".
std::string ExpandFolderMacros(Run& run, const std::string& sFolder);

}  // namespace ordovan
