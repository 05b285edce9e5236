/*
 * Writes one debugger line per failed Win32 call into a fixed stack buffer, then puts back the
 * last error read at entry, so tracing leaves the caller's error state as it was.
 */
#include "platform/win32/Win32Trace.h"

#include "platform/win32/WinHeaders.h"

#include <cstdio>

namespace ordovan {

void TraceFailure(const char* call) { TraceFailure(call, nullptr); }

void TraceFailure(const char* call, const char* subject) {
  const DWORD error = ::GetLastError();
  // No allocation on the way: the trace also serves when memory ran out.
  char line[320];
  // A null subject drops both the blank and the word; snprintf cuts a longer line at 319
  // characters.
  std::snprintf(line, sizeof line, "ORDOVAN: %s%s%s failed (error %lu) (ignored)\n", call,
                subject ? " " : "", subject ? subject : "", static_cast<unsigned long>(error));
  ::OutputDebugStringA(line);
  ::SetLastError(error);
}

void TraceFailedResult(const char* call, const char* subject, long result) {
  const DWORD error = ::GetLastError();
  char line[320];
  // The returned result is printed in hex; the last error is only saved and restored.
  std::snprintf(line, sizeof line, "ORDOVAN: %s%s%s failed (error 0x%08lX) (ignored)\n", call,
                subject ? " " : "", subject ? subject : "", static_cast<unsigned long>(result));
  ::OutputDebugStringA(line);
  ::SetLastError(error);
}

}  // namespace ordovan
