/*
 * Runs MessageBoxW on the window thread through Call and hands its answer back; a failed box
 * yields 0 after tracing.
 */
#include "platform/win32/MessageBoxes.h"

#include "platform/win32/Win32Trace.h"

namespace ordovan {

int32_t ShowMessageBox(WindowThread& thread, const std::wstring& text, const std::wstring& caption,
                       uint32_t flags) {
  int32_t answer = 0;
  thread.Call([&] {
    answer = ::MessageBoxW(nullptr, text.c_str(), caption.c_str(), flags | MB_TASKMODAL);
    if (answer == 0) TraceFailure("MessageBoxW");
  });
  return answer;
}

}  // namespace ordovan
