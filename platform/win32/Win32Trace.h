// A debugger line (OutputDebugStringA, readable with DebugView) for a call
// whose failure the Win32 side goes on past. Nothing a user sees; the
// caller's last error is left as the failure set it.
#pragma once

namespace ordovan {

// "ORDOVAN: <call> failed (error N) (ignored)"; call it right after the
// failing call, before anything else can change the last error.
void TraceFailure(const char* call);
// The same with what the call was about: "<call> <subject> failed ...".
void TraceFailure(const char* call, const char* subject);
// For a call that returns its error (an HRESULT, a status): "(error 0x...)".
void TraceFailedResult(const char* call, const char* subject, long result);

}  // namespace ordovan
