// The path macros of the product's files ("$(WinSysPath)", "$(AppPath)",
// ...): a macro is replaced together with the one character that follows
// it (normally "\"), so each value carries its own trailing "\".
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ordovan {

// Replaces every occurrence of the macro, together with the one character
// that follows it, by the value; case-sensitive.
std::string ReplaceMacro(const std::string& text, const std::string& macro,
                         const std::string& value);

// (macro, value) pairs, applied in order: a longer macro that starts like
// a shorter one ("$(WinSysPathSysFile)", "$(WinSysPath)") comes first.
using MacroTable = std::vector<std::pair<std::string, std::string>>;
std::string ExpandMacros(const std::string& text, const MacroTable& macros);

}  // namespace ordovan
