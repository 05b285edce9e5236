/*
 * Builds the macro table for INSTALL.LST folders from the run setup's folders, and expands a
 * folder text with it so that the result ends in "\". ResolveDotDot collapses ".." in the base
 * folder's value.
 */
#include "components/PathMacros.h"

#include "core/Paths.h"
#include "core/Run.h"

namespace ordovan {

std::string ResolveDotDot(const std::string& path) {
  std::string text = path;
  for (;;) {
    // Works from the last ".." backwards. The character after it, taken as "\", goes with it:
    // "A\B\..\C" gives head "A\B\" and tail "C", then "A\C".
    size_t p = text.rfind("..");
    if (p == std::string::npos) break;
    std::string head = text.substr(0, p);
    std::string tail = p + 3 <= text.size() ? text.substr(p + 3) : std::string();
    if (!head.empty() && head.back() == '\\') {
      head.pop_back();
      size_t sep = head.find_last_of('\\');
      head = sep == std::string::npos ? std::string() : head.substr(0, sep + 1);
      text = head + tail;
    } else {
      // A ".." that does not follow a "\" drops everything before it: "..\X" gives "X".
      text = tail;
    }
  }
  return text;
}

MacroTable ComponentPassMacros(Run& run) {
  const RunSetup& st = run.setup;
  // Only the base folder has ".." resolved; "$(Shared)" uses BaseFolder as it is set.
  const std::string base = ResolveDotDot(st.BaseFolder + "\\");
  return {
      {"$(WinSysPathSysFile)", st.SystemFolder},
      {"$(WinSysPath)", st.SystemFolder},
      {"$(WinPath)", st.WindowsFolder},
      {"$(AppPath)", base},
      {"$(BasePath)", base},
      {"$(Shared)", st.BaseFolder + "\\" + st.SharedFolderName + "\\"},
      {"$(WinCommonFiles)", st.CommonFilesFolder},
  };
}

std::string ExpandFolderMacros(Run& run, const std::string& folder) {
  std::string expanded = ExpandMacros(folder, ComponentPassMacros(run));
  // An empty expansion becomes "\".
  if (expanded.empty() || expanded.back() != '\\') expanded += "\\";
  return expanded;
}

}  // namespace ordovan
