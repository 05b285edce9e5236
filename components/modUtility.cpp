#include "components/modUtility.h"

#include <cstdint>
#include <limits>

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

bool OsMatches(const std::string& sOS, const std::string& sOsCode) {
  return sOS == sOsCode || sOS == "A";
}

std::string OsName(const std::string& sCode) {
  const std::string code = UpperCp1250(Trim(sCode));
  if (code == "A") return tx::OsAll;
  static const char* const kNames[] = {"WIN95OSR2", "WIN98", "WINME", "WINNT4", "WIN2K", "WINXP"};
  std::optional<int32_t> n = WholeNumber(code);
  if (n && *n >= 1 && *n <= 6) return kNames[*n - 1];
  return tx::OsUnknown;
}

std::string FileExtension(const std::string& sPath) {
  // Only the last part of the path can carry the extension: a dot in a
  // folder name must not make "X\FILE" an extension.
  size_t dot = sPath.find_last_of('.');
  if (dot == std::string::npos) return "";
  size_t sep = sPath.find_last_of("\\/");
  if (sep != std::string::npos && sep > dot) return "";
  return UpperCp1250(sPath.substr(dot + 1));
}

std::optional<int32_t> WholeNumber(const std::string& sText) {
  size_t i = 0;
  while (i < sText.size() && sText[i] == ' ') ++i;
  bool negative = false;
  if (i < sText.size() && (sText[i] == '+' || sText[i] == '-')) {
    negative = sText[i] == '-';
    ++i;
  }
  // Whole part, kept exact until it is certainly too large.
  constexpr uint64_t kCap = uint64_t{1} << 40;
  uint64_t whole = 0;
  bool digits = false;
  for (; i < sText.size() && sText[i] >= '0' && sText[i] <= '9'; ++i) {
    digits = true;
    if (whole < kCap) whole = whole * 10 + static_cast<uint64_t>(sText[i] - '0');
  }
  // Fraction: only whether it is below, at or above one half matters.
  int firstFraction = -1;
  bool moreAfterFirst = false;
  if (i < sText.size() && sText[i] == '.') {
    for (++i; i < sText.size() && sText[i] >= '0' && sText[i] <= '9'; ++i) {
      digits = true;
      if (firstFraction < 0)
        firstFraction = sText[i] - '0';
      else if (sText[i] != '0')
        moreAfterFirst = true;
    }
  }
  if (!digits) return 0;

  bool up = false;
  if (firstFraction > 5 || (firstFraction == 5 && moreAfterFirst)) up = true;
  else if (firstFraction == 5) up = (whole % 2) == 1;  // a half goes to the even neighbour
  if (up) ++whole;

  const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
  if (whole > limit) return std::nullopt;
  const int64_t value = negative ? -static_cast<int64_t>(whole) : static_cast<int64_t>(whole);
  return static_cast<int32_t>(value);
}

}  // namespace ordovan
