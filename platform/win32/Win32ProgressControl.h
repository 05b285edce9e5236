// The progress control: the one control that draws itself, from the
// picture the logic describes (ProgressPaint), through an off-screen
// buffer kept between paints. Lives on the window thread.
#pragma once

#include "platform/win32/WinHeaders.h"

#include "platform/win32/WindowKit.h"

namespace ordovan {

class Win32ProgressControl {
 public:
  explicit Win32ProgressControl(const WindowKit& kit) : kit_(kit) {}
  ~Win32ProgressControl() { ReleaseBuffer(); }
  Win32ProgressControl(const Win32ProgressControl&) = delete;
  Win32ProgressControl& operator=(const Win32ProgressControl&) = delete;

  static void Register(const WindowKit& kit);
  static const wchar_t* ClassName();

  // The control's window, once its parent made it.
  void Attach(HWND hwnd) { hwnd_ = hwnd; }
  // The picture to show first, set before the control shows.
  void SetFirst(const ProgressPaint& paint);
  // Asks for a paint of what changed since the last picture.
  void Show(const ProgressPaint& paint);
  void ReleaseBuffer();

 private:
  static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
  bool Change(HDC dc, const ProgressPaint& before, const ProgressPaint& after, RECT& changed);
  void Paint(HWND hwnd, HDC dc, const RECT& area);

  const WindowKit& kit_;
  HWND hwnd_ = nullptr;
  ProgressPaint paint_;
  // The off-screen picture, kept between paints.
  HDC bufferDC_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  SIZE size_ = {0, 0};
};

}  // namespace ordovan
