// The windows port on Win32: the check window, the restart window, the
// splash, the progress control and the message boxes, each a unit of its
// own on the window thread (WindowThread). This adapter is the run's side:
// it keeps what the run set on a window until the window is made, and
// hands each call to the window thread. Texts arrive in the ANSI code page
// and are drawn through the W APIs.
#pragma once

#include "platform/win32/WinHeaders.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/Ports.h"
#include "platform/win32/Win32CheckWindow.h"
#include "platform/win32/Win32RestartWindow.h"
#include "platform/win32/Win32SplashWindow.h"
#include "platform/win32/WindowKit.h"
#include "platform/win32/WindowThread.h"

namespace ordovan {

class Win32Windows : public WindowsPort {
 public:
  explicit Win32Windows(HINSTANCE instance);
  ~Win32Windows() override;
  Win32Windows(const Win32Windows&) = delete;
  Win32Windows& operator=(const Win32Windows&) = delete;

  void SetDesign(const WindowDesign& design) override { kit_.design = design; }
  int32_t MessageBox(const std::string& text, const std::string& caption,
                     uint32_t flags) override;
  int32_t ScreenTwipsX() override;
  int32_t ScreenTwipsY() override;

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
  int32_t ScreenWidth() override;
  int32_t ScreenHeight() override;
  std::optional<PixelRect> SplashPictureSize() override;
  void ShowSplash(const SplashPlacement& placement) override;
  void SetExitHandlers(std::function<void()> onCheckExit,
                       std::function<void()> onRestartExit) override;
  void RunMessageLoop() override;

  // Carries out what is still queued, destroys the windows and ends the
  // window thread.
  void Close();
  // Called right before the process ends: returns once the window thread
  // has carried out what is queued and waits, idle, holding nothing. The
  // end of the process then takes the windows down with it at once, rather
  // than the window thread destroying them one by one and ending first
  // while the main program starts beside it.
  void Finish() { thread_.Drain(); }
  // Returns once the splash the run asked for is on the screen: called
  // before another program starts, so that nothing comes up before it.
  void Settle();

 private:
  void RequestCheckWindow();
  void RequestRestartWindow();
  // Whether the run asked for the window that owns the control.
  bool Requested(Control control) const;
  // The window that owns the control (on the window thread).
  ControlWindow& WindowOf(Control control);
  // A setting of one control: kept until the check window is made, handed
  // to the window that owns the control once it is, and dropped for the
  // restart window before that, as it takes its settings from the design.
  void SetControl(Control control, const std::function<void()>& keep,
                  std::function<void()> apply);
  // On the window thread, when it ends: the windows go first, so that
  // nothing of the ending keeps one on the screen unanswered.
  void DestroyWindows();
  // The window thread's first task: the fonts, icons, classes and the
  // screen's measures. The run waits for it only where it reads them.
  void LoadKit();
  void WaitForKit();

  WindowKit kit_;
  // The window thread's side.
  Win32CheckWindow check_;
  Win32RestartWindow restart_;
  Win32SplashWindow splash_;

  // The run's side. A window is made when first shown; what the run set on
  // the check window before is kept here until then.
  struct CheckState {
    std::optional<std::string> caption;
    std::map<Control, TwipsRect> places;
    std::map<Control, bool> shown, enabled;
    std::map<Control, std::string> items;  // each item ended by a zero
    std::optional<ProgressPaint> progress;
  } pending_;
  bool checkRequested_ = false, restartRequested_ = false;
  bool splashPending_ = false;
  HANDLE kitLoaded_ = nullptr;
  int32_t screenWidth_ = 0, screenHeight_ = 0;
  std::string restartText_;
  std::function<void()> onCheckExit_, onRestartExit_;

  // Last: ends first, while the windows it serves still exist.
  WindowThread thread_;
};

}  // namespace ordovan
