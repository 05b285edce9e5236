// Texts between a byte code page and UTF-16: the one pair of conversions
// of the Win32 side. The ports' texts are ANSI (CP_ACP); the windows'
// design texts arrive in UTF-8 (CP_UTF8).
#pragma once

#include "platform/win32/WinHeaders.h"

#include <string>

namespace ordovan {

std::wstring ToWide(const std::string& text, UINT codePage = CP_ACP);
std::string FromWide(const std::wstring& text, UINT codePage = CP_ACP);

}  // namespace ordovan
