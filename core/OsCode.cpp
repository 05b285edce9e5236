/*
 * Converts operating-system codes to and from their one-digit text, and tells which capabilities a
 * code's system has.
 */
#include "core/OsCode.h"

namespace ordovan {

std::string OsCodeText(OsCode code) { return std::to_string(static_cast<int32_t>(code)); }

std::optional<OsCode> OsCodeFromText(const std::string& text) {
  // Only a single digit from 0 to 6 gives a code. "06", "7" and "" give none.
  if (text.size() != 1 || text[0] < '0' || text[0] > '6') return std::nullopt;
  return static_cast<OsCode>(text[0] - '0');
}

bool HasFileProtection(OsCode code) {
  return code == OsCode::WinMe || code == OsCode::Win2000 || code == OsCode::WinXP ||
         code == OsCode::Later;
}

bool HasSessions(OsCode code) {
  return code == OsCode::Win2000 || code == OsCode::WinXP || code == OsCode::Later;
}

}  // namespace ordovan
