#include "components/modUtility.h"

#include "core/Numbers.h"
#include "core/Text.h"
#include "core/Texts.h"

namespace ordovan {

void ParseListLine(const std::string& sLine, ComponentLine& line) {
  line = ComponentLine{};
  line.sOS = "A";
  if (sLine.empty() || sLine[0] == ';') return;

  // The extra comma lets the last field of a line end without one.
  std::string rest = sLine + ",";
  std::string* fields[] = {&line.sFileName, &line.sFolder, &line.sRegister, &line.sField4,
                           &line.sSize,     &line.sVersion, &line.sOS};
  for (std::string* field : fields) {
    size_t comma = rest.find(',');
    if (comma == std::string::npos) continue;
    *field = rest.substr(0, comma);
    rest.erase(0, comma + 1);
  }
  line.sSourceName = line.sFileName;
  size_t comma = rest.find(',');
  if (comma != std::string::npos) line.sSourceName = rest.substr(0, comma);
}

bool OsMatches(const std::string& sOS, const std::string& codeText) {
  return sOS == codeText || sOS == "A";
}

bool OsMatches(const std::string& sOS, OsCode code) { return OsMatches(sOS, OsCodeText(code)); }

std::string OsName(const std::string& sCode) {
  const std::string code = UpperCp1250(Trim(sCode));
  if (code == "A") return tx::OsAll;
  static const char* const kNames[] = {"WIN95OSR2", "WIN98", "WINME", "WINNT4", "WIN2K", "WINXP"};
  std::optional<int32_t> n = ReadWholeNumber(code);
  if (n && *n >= 1 && *n <= 6) return kNames[*n - 1];
  return tx::OsUnknown;
}

std::string OsName(OsCode code) { return OsName(OsCodeText(code)); }

std::string FileExtension(const std::string& sPath) {
  // Only the last part of the path can carry the extension: a dot in a
  // folder name must not make "X\FILE" an extension.
  size_t dot = sPath.find_last_of('.');
  if (dot == std::string::npos) return "";
  size_t sep = sPath.find_last_of("\\/");
  if (sep != std::string::npos && sep > dot) return "";
  return UpperCp1250(sPath.substr(dot + 1));
}

}  // namespace ordovan
