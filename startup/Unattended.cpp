/*
 * Passes every windows-port call to the real port, except when the attached run is unattended:
 * then nothing is shown, message boxes become log lines answered with OK, and waiting calls return
 * at once. In an interactive run, the calls that wait for a person first let the repair lock go.
 * Attach must come before Quiet can see the run's setup.
 */
#include "startup/Unattended.h"

#include "core/RunLog.h"
#include "startup/Elevation.h"

namespace ordovan {

namespace {
// The answer a message box's OK button gives; returned in place of a real answer.
constexpr int32_t kIdOk = 1;
}  // namespace

bool TakeUnattendedSwitch(std::string& commandLine) {
  return TakeFirstWord(commandLine, kUnattendedSwitch);
}

int32_t GatedWindows::MessageBox(const std::string& text, const std::string& caption,
                                 uint32_t flags) {
  if (!Quiet()) {
    LetLockGo();
    return real_.MessageBox(text, caption, flags);
  }
  // One log line in the log's own form: "! " for an error, two blanks else.
  std::string line;
  // Each run of CR and LF becomes one blank: "A\r\nB" gives "A B", since the LF finds a blank
  // already at the end.
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      if (!line.empty() && line.back() != ' ') line += ' ';
    } else {
      line += c;
    }
  }
  // Only the icon bits count, so just an error box is tallied and marked "! ".
  const bool error = (flags & 0xF0) == kMbIconError;
  if (error) run_->tally.ErrorBoxAnswered();
  WriteLog(*run_, (error ? "! " : "  ") + line);
  return kIdOk;
}

void GatedWindows::SetCheckCaption(const std::string& caption) {
  if (!Quiet()) real_.SetCheckCaption(caption);
}
void GatedWindows::PlaceControl(Control control, const TwipsRect& rect) {
  if (!Quiet()) real_.PlaceControl(control, rect);
}
void GatedWindows::ShowControl(Control control, bool visible) {
  if (!Quiet()) real_.ShowControl(control, visible);
}
void GatedWindows::EnableControl(Control control, bool enabled) {
  if (!Quiet()) real_.EnableControl(control, enabled);
}
void GatedWindows::AddListItem(Control list, const std::string& text) {
  if (!Quiet()) real_.AddListItem(list, text);
}
void GatedWindows::RepaintControl(Control control) {
  if (!Quiet()) real_.RepaintControl(control);
}
void GatedWindows::ShowCheckWindow() {
  if (!Quiet()) real_.ShowCheckWindow();
}
void GatedWindows::RepaintCheckWindow() {
  if (!Quiet()) real_.RepaintCheckWindow();
}
void GatedWindows::PaintProgress(const ProgressPaint& paint) {
  if (!Quiet()) real_.PaintProgress(paint);
}
void GatedWindows::SetRestartText(const std::string& text) {
  if (!Quiet()) real_.SetRestartText(text);
}
// Unattended, the restart is the deployment tool's: the marker and the
// delayed moves are written, and the exit status says 3010.
void GatedWindows::ShowRestartWindowModal() {
  if (Quiet()) return;
  LetLockGo();
  real_.ShowRestartWindowModal();
}
void GatedWindows::ShowSplash(const SplashPlacement& placement) {
  if (!Quiet()) real_.ShowSplash(placement);
}
void GatedWindows::SetExitHandlers(std::function<void()> onCheckExit,
                                   std::function<void()> onRestartExit) {
  // Passed on even when unattended, so the handlers are in place either way.
  real_.SetExitHandlers(std::move(onCheckExit), std::move(onRestartExit));
}
void GatedWindows::RunMessageLoop() {
  if (Quiet()) return;
  LetLockGo();
  real_.RunMessageLoop();
}

void GatedWindows::LetLockGo() {
  // Before Attach there is no run and no lock to let go.
  if (run_) run_->repairLock.Release();
}

}  // namespace ordovan
