// The component list line, the operating-system filter and small text rules.
#pragma once

#include <string>

#include "core/OsCode.h"

namespace ordovan {

// The eight text fields of one line of INSTALL.LST.
struct ComponentLine {
  std::string sFileName;
  std::string sFolder;
  std::string sRegister;
  std::string sField4;
  std::string sSize;
  std::string sVersion;
  std::string sOS;
  std::string sSourceName;
};

// Splits a line; never fails. A comment or empty line gives seven empty
// fields and "A" in sOS.
void ParseListLine(const std::string& sLine, ComponentLine& line);

// True when the line applies to the running system.
bool OsMatches(const std::string& sOS, OsCode code);
// The same for a code as its text.
bool OsMatches(const std::string& sOS, const std::string& codeText);

// The name the run log prints for an operating-system code (ANSI text).
std::string OsName(const std::string& sCode);
std::string OsName(OsCode code);

// The text after the last "." in upper case, or "".
std::string FileExtension(const std::string& sPath);

}  // namespace ordovan
