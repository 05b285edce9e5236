/*
 * Splits one comma-separated line of INSTALL.LST into its fields, and matches and names its
 * operating-system code.
 */
#include "components/ListLine.h"

#include "core/Numbers.h"
#include "core/Text.h"
#include "core/Texts.h"

namespace ordovan {

void ParseListLine(const std::string& text, ComponentLine& line) {
  line = ComponentLine{};
  // Os defaults to "A", so a line that stops before its seventh field applies to every system.
  line.Os = "A";
  if (text.empty() || text[0] == ';') return;

  // The extra comma lets the last field of a line end without one.
  std::string rest = text + ",";
  std::string* fields[] = {&line.FileName, &line.Folder, &line.Register, &line.Field4,
                           &line.Size,     &line.Version, &line.Os};
  for (std::string* field : fields) {
    size_t comma = rest.find(',');
    // Once the commas run out, every later field stays empty: "A.DLL,$(WinSysPath)" fills only
    // FileName and Folder.
    if (comma == std::string::npos) continue;
    *field = rest.substr(0, comma);
    rest.erase(0, comma + 1);
  }
  line.SourceName = line.FileName;
  // An eighth field names the stored copy; without one, SourceName is the installed file's name.
  size_t comma = rest.find(',');
  if (comma != std::string::npos) line.SourceName = rest.substr(0, comma);
}

bool OsMatches(const std::string& field, const std::string& codeText) {
  // Compared as given, case and spaces included; "A" matches any code.
  return field == codeText || field == "A";
}

bool OsMatches(const std::string& field, OsCode code) { return OsMatches(field, OsCodeText(code)); }

std::string OsName(const std::string& code) {
  const std::string upper = UpperCp1250(Trim(code));
  if (upper == "A") return tx::Utf8(tx::OsAll);
  static const char* const kNames[] = {"WIN95OSR2", "WIN98", "WINME", "WINNT4", "WIN2K", "WINXP"};
  std::optional<int32_t> n = ReadWholeNumber(upper);
  // Codes 1 to 6 index the names, so "3" gives "WINME"; any other text gives the unknown text.
  if (n && *n >= 1 && *n <= 6) return kNames[*n - 1];
  return tx::Utf8(tx::OsUnknown);
}

std::string OsName(OsCode code) { return OsName(OsCodeText(code)); }

}  // namespace ordovan
