// One line of INSTALL.LST and the operating-system filter.
#pragma once

#include <string>

#include "core/OsCode.h"

namespace ordovan {

// The eight text fields of one line of INSTALL.LST.
struct ComponentLine {
  std::string FileName;
  std::string Folder;
  std::string Register;
  std::string Field4;
  std::string Size;
  std::string Version;
  std::string Os;
  std::string SourceName;
};

// Splits a line; never fails. A comment or empty line gives seven empty
// fields and "A" in Os.
void ParseListLine(const std::string& text, ComponentLine& line);

// True when the line applies to the running system.
bool OsMatches(const std::string& field, OsCode code);
// The same for a code as its text.
bool OsMatches(const std::string& field, const std::string& codeText);

// The name the run log prints for an operating-system code (ANSI text).
std::string OsName(const std::string& code);
std::string OsName(OsCode code);

}  // namespace ordovan
