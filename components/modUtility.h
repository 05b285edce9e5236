// The component list line, the operating-system filter and small text rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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
bool OsMatches(const std::string& sOS, const std::string& sOsCode);

// The name the run log prints for an operating-system code (ANSI text).
std::string OsName(const std::string& sCode);

// The text after the last "." in upper case, or "".
std::string FileExtension(const std::string& sPath);

// The whole-number rule: the leading decimal number of the text (leading
// blanks skipped), rounded half to even. Empty optional when it does not fit
// in 32 bits (an overflow).
std::optional<int32_t> WholeNumber(const std::string& sText);

}  // namespace ordovan
