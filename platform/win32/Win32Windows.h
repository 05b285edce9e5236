// The program's windows as real Win32 windows: the check window, the
// restart window, the splash and the progress control. Texts arrive in the
// ANSI code page and are drawn through the W APIs.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>

// The port's method is called MessageBox; keep the A/W macro off it.
#undef MessageBox

#include "platform/Ports.h"

namespace ordovan {

class Win32Windows : public WindowsPort {
 public:
  explicit Win32Windows(HINSTANCE hInstance);
  ~Win32Windows() override;
  Win32Windows(const Win32Windows&) = delete;
  Win32Windows& operator=(const Win32Windows&) = delete;

  void SetDesign(const WindowDesign& design) override { design_ = design; }
  int32_t MessageBox(const std::string& text, const std::string& caption,
                     uint32_t flags) override;
  int32_t ScreenTwipsX() override { return twipsX_; }
  int32_t ScreenTwipsY() override { return twipsY_; }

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

 private:
  static constexpr int kControls = static_cast<int>(Control::cmdKilepesReStart) + 1;

  static LRESULT CALLBACK CheckProc(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK RestartProc(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK SplashProc(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK ProgressProc(HWND, UINT, WPARAM, LPARAM);

  void RegisterClasses();
  void EnsureCheckWindow();
  void EnsureRestartWindow();
  HWND Handle(Control control);
  static bool IsRestartControl(Control control);
  HWND CreateChild(HWND parent, const wchar_t* cls, const std::wstring& text, DWORD style,
                   DWORD exStyle, Control id, HFONT font);
  RECT ToPixels(const TwipsRect& r) const;

  bool ProgressChange(HWND hwnd, HDC dc, const ProgressPaint& before, const ProgressPaint& after,
                      RECT& changed);
  static DWORD WINAPI ScreenThread(void* self);
  void ShowDrawing();
  void StopScreenThread();
  void PaintProgressControl(HWND hwnd, HDC dc, const RECT& area);
  void ReleaseProgressBuffer();
  void PaintSplash(HDC dc);
  void FitRestartText(HWND label, const std::wstring& text);
  bool LoadSplashPicture();

  HINSTANCE instance_;
  WindowDesign design_;
  int32_t twipsX_ = 15, twipsY_ = 15;
  HWND check_ = nullptr, restart_ = nullptr, splash_ = nullptr, banner_ = nullptr;
  HWND controls_[kControls] = {};
  HFONT formFont_ = nullptr, listFont_ = nullptr, restartFont_ = nullptr,
        messageFont_ = nullptr, bannerFont_ = nullptr,
        fittedFont_ = nullptr;
  HICON icon_ = nullptr, smallIcon_ = nullptr;
  ProgressPaint progress_;
  // What the run set on the check window before it was made.
  struct CheckState {
    std::optional<std::string> caption;
    std::map<Control, TwipsRect> places;
    std::map<Control, bool> shown, enabled;
    std::map<Control, std::string> items;
  } pending_;
  std::optional<std::string> restartText_;
  // The progress control's off-screen picture, kept between paints.
  HDC progressDC_ = nullptr;
  HBITMAP progressBitmap_ = nullptr;
  HGDIOBJ progressOldBitmap_ = nullptr;
  SIZE progressSize_ = {0, 0};
  // The thread that lets drawing reach the screen (ShowDrawing).
  HANDLE screenThread_ = nullptr, screenWanted_ = nullptr;
  std::atomic<bool> screenStop_{false}, screenAsleep_{false};
  std::atomic<uint32_t> drawn_{0};
  IPicture* picture_ = nullptr;
  SIZE pictureSize_ = {0, 0};
  bool pictureTried_ = false;
  bool restartModal_ = false;
  std::function<void()> onCheckExit_, onRestartExit_;
};

}  // namespace ordovan
