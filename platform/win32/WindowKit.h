// What the program's windows share: the design, the screen's scale, the
// fonts and icons, the helpers that make windows and controls, and the base
// of a top-level window with the child controls it owns.
#pragma once

#include "platform/win32/WinHeaders.h"

#include <string>

#include "platform/Ports.h"

namespace ordovan {

constexpr int kControlCount = static_cast<int>(Control::RestartExitButton) + 1;

// Loaded on the window thread, as its first task; the run reads the
// screen's scale only after that (Win32Windows waits for it). The design is
// set once, before anything is shown.
struct WindowKit {
  explicit WindowKit(HINSTANCE instance) : instance(instance) {}
  // The screen's scale, the fonts and the icons: the first window calls.
  void Load();
  ~WindowKit();
  WindowKit(const WindowKit&) = delete;
  WindowKit& operator=(const WindowKit&) = delete;

  // Twips to pixels. Edges are converted, not sizes, so that neighbours
  // keep their gaps.
  RECT ToPixels(const TwipsRect& r) const;
  // A window class with the program's cursor, background and icons.
  WNDCLASSEXW ClassOf(const wchar_t* name, WNDPROC proc) const;

  HINSTANCE instance;
  WindowDesign design;
  int32_t twipsX = 15, twipsY = 15;
  HFONT formFont = nullptr, listFont = nullptr, restartFont = nullptr, messageFont = nullptr,
        bannerFont = nullptr;
  HICON icon = nullptr, smallIcon = nullptr;
};

int IdOf(Control c);
std::wstring FromAnsi(const std::string& s);
std::wstring FromUtf8(const std::string& s);
// Arial in the East European character set, sized in points.
HFONT MakeFont(double points, bool bold);
// Window size for a wanted client size, centred on the screen.
RECT CentredWindow(int clientWidth, int clientHeight, DWORD style, DWORD exStyle);
void RegisterWindowClass(const WNDCLASSEXW& wc, const char* name);

// A window procedure's object: the last parameter of CreateWindowExW, kept
// with the window from WM_NCCREATE on.
void KeepOwner(HWND hwnd, LPARAM createParams);
template <typename T>
T* OwnerOf(HWND hwnd) {
  return reinterpret_cast<T*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// A top-level window and the child controls it owns. Lives on the window
// thread.
class ControlWindow {
 public:
  explicit ControlWindow(const WindowKit& kit) : kit_(kit) {}
  virtual ~ControlWindow() = default;
  ControlWindow(const ControlWindow&) = delete;
  ControlWindow& operator=(const ControlWindow&) = delete;

  HWND Window() const { return window_; }
  HWND Handle(Control control) const { return controls_[static_cast<int>(control)]; }
  virtual void Place(Control control, const TwipsRect& rect);
  void Show(Control control, bool visible);
  virtual void Enable(Control control, bool enabled);
  // Children go with their window.
  virtual void Destroy();

 protected:
  // The window centred on the screen, its client area as the design says.
  bool MakeWindow(const wchar_t* cls, const std::string& caption, int32_t clientWidth,
                  int32_t clientHeight);
  HWND CreateChild(HWND parent, const wchar_t* cls, const std::wstring& text, DWORD style,
                   DWORD exStyle, Control id, HFONT font, void* owner = nullptr);

  const WindowKit& kit_;
  HWND window_ = nullptr;
  HWND controls_[kControlCount] = {};
};

}  // namespace ordovan
