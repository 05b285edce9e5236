// The check window: its three frames with their lists, the progress
// control and the exit button. Lives on the window thread.
#pragma once

#include "platform/win32/WinHeaders.h"

#include <string>

#include "platform/win32/Win32ProgressControl.h"
#include "platform/win32/WindowKit.h"

namespace ordovan {

class Win32CheckWindow : public ControlWindow {
 public:
  explicit Win32CheckWindow(const WindowKit& kit);
  ~Win32CheckWindow() override;

  static void Register(const WindowKit& kit);

  void Make();
  void SetCaption(const std::string& caption);
  // Adds the items (each ended by a zero) and selects the last.
  void AddItems(Control list, const std::string& items);
  // Shows the window and gives the exit button the focus when it may act.
  void ShowNow();
  void Enable(Control control, bool enabled) override;
  void Destroy() override;
  Win32ProgressControl& Progress() { return progress_; }

  // Set when the exit button is pressed; the run's thread waits for it.
  HANDLE ExitPressed() const { return exitPressed_; }
  // Until the finish enables the exit button the user may not act on the
  // windows: their keyboard and mouse input is dropped. The dialog manager
  // gives Enter to the default button and Alt+K to the exit button.
  bool TakesMessage(MSG& msg);

 private:
  static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);

  Win32ProgressControl progress_;
  HANDLE exitPressed_ = nullptr;
  bool acceptInput_ = false;
};

}  // namespace ordovan
