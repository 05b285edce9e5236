// The operating-system code: how the component list and the run log tell
// the Windows versions apart.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ordovan {

enum class OsCode : int32_t {
  Later = 0,  // Vista and every system after XP
  Win95 = 1,
  Win98 = 2,
  WinMe = 3,
  WinNT4 = 4,
  Win2000 = 5,
  WinXP = 6,
};

// The code as the system field of INSTALL.LST writes it: one digit.
std::string OsCodeText(OsCode code);
// The code of a digit from "0" to "6"; empty for any other text.
std::optional<OsCode> OsCodeFromText(const std::string& text);

// Systems with file protection: Me, 2000, XP and the later ones.
bool HasFileProtection(OsCode code);
// Systems that know sessions and their "Global\" object names: 2000, XP
// and the later ones.
bool HasSessions(OsCode code);

}  // namespace ordovan
