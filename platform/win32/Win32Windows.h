// The program's windows as real Win32 windows: the check window, the
// restart window, the splash and the progress control. Texts arrive in the
// ANSI code page and are drawn through the W APIs.
//
// Every window lives on a thread of its own (the window thread), which
// does nothing but process their messages and carry out what the run asks
// of them, in the order asked. The run's thread never waits for the window
// system during its work, and the windows answer within a few milliseconds
// whatever the run does: a copy of a large file, a slow network drive or a
// DLL's registration. Calls that only change what the windows show are
// queued; calls that need an answer or must be seen before the run goes on
// (a message box, the restart window, showing a window) wait for it.
#pragma once

#include "platform/win32/WinHeaders.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/Ports.h"

namespace ordovan {

class Win32Windows : public WindowsPort {
 public:
  explicit Win32Windows(HINSTANCE instance);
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

  // Carries out what is still queued, destroys the windows and ends the
  // window thread. Called before the process ends, so that no thread is cut
  // off in the middle of drawing and no window stands unanswered meanwhile.
  void Close();

 private:
  static constexpr int kControls = static_cast<int>(Control::RestartExitButton) + 1;

  // ---- the run's side
  bool StartWindowThread();
  // Queued for the window thread, carried out in the order given.
  void Post(std::function<void()> task);
  // Carried out on the window thread; returns when done.
  void Call(const std::function<void()>& task);
  void RequestCheckWindow();
  void RequestRestartWindow();
  static bool IsRestartControl(Control control);

  // ---- the window thread
  static DWORD WINAPI WindowThread(void* self);
  void WindowLoop();
  void DestroyWindows();
  bool RunQueuedTasks();
  bool DropsInput(const MSG& msg) const;

  static LRESULT CALLBACK CheckProc(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK RestartProc(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK SplashProc(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK ProgressProc(HWND, UINT, WPARAM, LPARAM);

  void RegisterClasses();
  void MakeCheckWindow();
  void MakeRestartWindow();
  HWND Handle(Control control) const { return controls_[static_cast<int>(control)]; }
  HWND CreateChild(HWND parent, const wchar_t* cls, const std::wstring& text, DWORD style,
                   DWORD exStyle, Control id, HFONT font);
  RECT ToPixels(const TwipsRect& r) const;

  void Place(Control control, const TwipsRect& rect);
  void Enable(Control control, bool enabled);
  void AddItems(Control list, const std::string& items);
  void ShowProgress(const ProgressPaint& paint);
  bool ProgressChange(HWND hwnd, HDC dc, const ProgressPaint& before, const ProgressPaint& after,
                      RECT& changed);
  void PaintProgressControl(HWND hwnd, HDC dc, const RECT& area);
  void ReleaseProgressBuffer();
  void SetRestartLabel(const std::string& text);
  bool RestartModal();
  void MakeSplash(const SplashPlacement& placement);
  void PaintSplash(HDC dc);
  void FitRestartText(HWND label, const std::wstring& text);
  bool LoadSplashPicture();

  // Read by both threads, set before the window thread starts.
  HINSTANCE instance_;
  WindowDesign design_;
  int32_t twipsX_ = 15, twipsY_ = 15;
  HFONT formFont_ = nullptr, listFont_ = nullptr, restartFont_ = nullptr,
        messageFont_ = nullptr, bannerFont_ = nullptr;
  HICON icon_ = nullptr, smallIcon_ = nullptr;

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
  std::string restartText_;
  std::function<void()> onCheckExit_, onRestartExit_;

  // Between the two threads.
  HANDLE thread_ = nullptr;
  DWORD threadId_ = 0;
  HANDLE wake_ = nullptr;        // a task was queued
  HANDLE done_ = nullptr;        // a waited-for task is done
  HANDLE room_ = nullptr;        // the queue has room again
  HANDLE exitPressed_ = nullptr; // the check window's exit button was pressed
  CRITICAL_SECTION lock_;
  std::deque<std::function<void()>> tasks_;
  bool waitingForRoom_ = false;

  // The window thread's side.
  HWND check_ = nullptr, restart_ = nullptr, splash_ = nullptr, banner_ = nullptr;
  HWND controls_[kControls] = {};
  HFONT fittedFont_ = nullptr;
  ProgressPaint progress_;
  // The progress control's off-screen picture, kept between paints.
  HDC progressDC_ = nullptr;
  HBITMAP progressBitmap_ = nullptr;
  HGDIOBJ progressOldBitmap_ = nullptr;
  SIZE progressSize_ = {0, 0};
  // The splash picture: a device-independent bitmap in the program's
  // resources, drawn straight from them.
  const BITMAPINFO* pictureInfo_ = nullptr;
  const void* pictureBits_ = nullptr;
  SIZE pictureSize_ = {0, 0};
  bool pictureTried_ = false;
  bool restartModal_ = false, restartPressed_ = false;
  // Until the finish enables the exit button the user may not act on the
  // windows: their keyboard and mouse input is dropped.
  bool acceptInput_ = false;
  bool stopping_ = false;
};

}  // namespace ordovan
