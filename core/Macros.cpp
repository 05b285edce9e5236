#include "core/Macros.h"

#include <algorithm>

namespace ordovan {

std::string ReplaceMacro(const std::string& text, const std::string& macro,
                         const std::string& value) {
  if (macro.empty()) return text;
  std::string result = text;
  size_t from = 0;
  for (;;) {
    size_t p = result.find(macro, from);
    if (p == std::string::npos) break;
    // The one character after the macro (normally "\") goes with it.
    size_t after = std::min(p + macro.size() + 1, result.size());
    result = result.substr(0, p) + value + result.substr(after);
    // Go on after the inserted value, so a value that holds the macro
    // cannot make the replacement run forever.
    from = p + value.size();
  }
  return result;
}

std::string ExpandMacros(const std::string& text, const MacroTable& macros) {
  std::string result = text;
  for (const auto& [macro, value] : macros) result = ReplaceMacro(result, macro, value);
  return result;
}

}  // namespace ordovan
