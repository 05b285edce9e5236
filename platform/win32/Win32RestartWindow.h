// The restart window: its message in a frame and its exit button, shown
// modally over the check window. Lives on the window thread.
#pragma once

#include "platform/win32/WinHeaders.h"

#include <string>

#include "platform/win32/WindowKit.h"

namespace ordovan {

class Win32RestartWindow : public ControlWindow {
 public:
  explicit Win32RestartWindow(const WindowKit& kit) : ControlWindow(kit) {}

  static void Register(const WindowKit& kit);

  void Make();
  void SetText(const std::string& text);
  // The message sits in its frame; both are children of the window.
  void Place(Control control, const TwipsRect& rect) override;
  // Shows the window modally, the check window disabled meanwhile; true
  // when it was left by its button (it then stays until the program ends).
  bool RunModal(HWND checkWindow);
  void Destroy() override;

 private:
  static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
  void FitText(HWND label, const std::wstring& text);

  HFONT fittedFont_ = nullptr;
  bool modal_ = false, pressed_ = false;
};

}  // namespace ordovan
