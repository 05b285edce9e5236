// Unattended runs for deployment tools (SCCM, Intune, a logon or startup
// script, a service): no window waits for anyone, every message box is
// answered by its default button and its text goes to the run log, and the
// exit status is one that those tools read.
#pragma once

#include <string>

#include "core/Run.h"
#include "platform/Ports.h"

namespace ordovan {

// The first word that asks for an unattended run; never passed on.
inline constexpr const char* kUnattendedSwitch = "/ORDOVAN-UNATTENDED";
// Removes the switch when it is the first word; true when it was there.
bool TakeUnattendedSwitch(std::string& commandLine);

// How long an unattended run waits for another repair of the same
// installation before it gives up with 1618.
inline constexpr uint32_t kUnattendedLockWaitMs = kRepairLockWaitMs;

// The windows port as the run sees it, and the one place every window that
// waits for a person goes through. In an interactive run it passes every
// call through, and lets the repair lock go before a message box, the
// restart window and the check window's wait: no one waits for the lock
// while a window waits for a person. Once the run is unattended it shows
// nothing: no splash, no check window, no restart window, no message
// loop, and a message box only writes its text to the log and answers as
// its default button (OK) would.
class GatedWindows : public WindowsPort {
 public:
  explicit GatedWindows(WindowsPort& real) : real_(real) {}
  void Attach(Run& run) { run_ = &run; }

  void SetDesign(const WindowDesign& design) override { real_.SetDesign(design); }
  int32_t MessageBox(const std::string& text, const std::string& caption,
                     uint32_t flags) override;
  int32_t ScreenTwipsX() override { return real_.ScreenTwipsX(); }
  int32_t ScreenTwipsY() override { return real_.ScreenTwipsY(); }
  void SetCheckCaption(const std::string& caption) override;
  void PlaceControl(Control control, const TwipsRect& rect) override;
  void ShowControl(Control control, bool visible) override;
  void EnableControl(Control control, bool enabled) override;
  void AddListItem(Control list, const std::string& text) override;
  void RepaintControl(Control control) override;
  void ShowCheckWindow() override;
  void RepaintCheckWindow() override;
  void PaintProgress(const ProgressPaint& paint) override;
  void SetRestartText(const std::string& text) override;
  void ShowRestartWindowModal() override;
  int32_t ScreenWidth() override { return real_.ScreenWidth(); }
  int32_t ScreenHeight() override { return real_.ScreenHeight(); }
  std::optional<PixelRect> SplashPictureSize() override { return real_.SplashPictureSize(); }
  void ShowSplash(const SplashPlacement& placement) override;
  void SetExitHandlers(std::function<void()> onCheckExit,
                       std::function<void()> onRestartExit) override;
  void RunMessageLoop() override;

 private:
  bool Quiet() const { return run_ && run_->setup.Unattended; }
  void LetLockGo();

  WindowsPort& real_;
  Run* run_ = nullptr;
};

}  // namespace ordovan
