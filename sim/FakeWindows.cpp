/*
 * Records what the program's windows do and plays the person at them. Every window that waits for
 * a person passes through WindowWaits first. The exit presses reach the program only through
 * handlers given earlier by SetExitHandlers.
 */
#include "sim/FakeWindows.h"

#include "sim/FakeMachine.h"

namespace ordovan::sim {

void FakeWindows::WindowWaits(const std::string& window) {
  // A window is recorded only while the machine holds the repair lock.
  if (m_.repairLockHeld) windowsWithLockHeld.push_back(window);
  if (whileWindowOpen) whileWindowOpen(window);
}

int32_t FakeWindows::MessageBox(const std::string& text, const std::string& caption,
                                uint32_t flags) {
  WindowWaits("message box");
  messageBoxes.push_back({text, caption, flags});
  // An empty queue answers 1, IDOK.
  if (messageBoxAnswers.empty()) return 1;
  int32_t a = messageBoxAnswers.front();
  messageBoxAnswers.pop_front();
  return a;
}

void FakeWindows::ShowRestartWindowModal() {
  WindowWaits("restart window");
  ++restartShown;
  // The count of boxes shown so far, so tests can check what came before the restart window.
  boxesBeforeRestart = messageBoxes.size();
  if (pressRestartButton && onRestartExit_) onRestartExit_();
}

void FakeWindows::SetExitHandlers(std::function<void()> onCheckExit,
                                  std::function<void()> onRestartExit) {
  onCheckExit_ = std::move(onCheckExit);
  onRestartExit_ = std::move(onRestartExit);
}

void FakeWindows::RunMessageLoop() {
  WindowWaits("check window");
  messageLoopEntered = true;
  if (pressExitInLoop && onCheckExit_) onCheckExit_();
}

}  // namespace ordovan::sim
