// The program's message boxes, shown on the window thread while the run
// waits for the answer.
#pragma once

#include "platform/win32/WinHeaders.h"

#include <cstdint>
#include <string>

#include "platform/win32/WindowThread.h"

namespace ordovan {

// Modal to the whole program: its windows (and their exit buttons) stay
// disabled while the box is up.
int32_t ShowMessageBox(WindowThread& thread, const std::wstring& text, const std::wstring& caption,
                       uint32_t flags);

}  // namespace ordovan
