// The splash: the program's picture with a banner, shown modeless while a
// quick check runs. The picture is a device-independent bitmap in the
// program's resources, drawn straight from them. Lives on the window
// thread.
#pragma once

#include "platform/win32/WinHeaders.h"

#include <optional>

#include "platform/win32/WindowKit.h"

namespace ordovan {

class Win32SplashWindow {
 public:
  explicit Win32SplashWindow(const WindowKit& kit) : kit_(kit) {}
  Win32SplashWindow(const Win32SplashWindow&) = delete;
  Win32SplashWindow& operator=(const Win32SplashWindow&) = delete;

  static void Register(const WindowKit& kit);

  // The picture's own size; none when the program carries no picture.
  // Touches no window: called on the run's thread before the first Show.
  std::optional<PixelRect> PictureSize();
  // Makes the window when first shown; returns once it has painted.
  void Show(const SplashPlacement& placement);
  void Destroy();

 private:
  static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
  bool LoadPicture();
  void Paint(HDC dc);

  const WindowKit& kit_;
  HWND window_ = nullptr, banner_ = nullptr;
  const BITMAPINFO* pictureInfo_ = nullptr;
  const void* pictureBits_ = nullptr;
  SIZE pictureSize_ = {0, 0};
  bool pictureTried_ = false;
};

}  // namespace ordovan
