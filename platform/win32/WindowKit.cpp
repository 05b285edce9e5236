/*
 * Loads what the windows share, converts twips to pixels and makes windows and controls.
 * WindowKit::Load fills the screen's twips per pixel, the fonts and the icons, which ClassOf and
 * ControlWindow read afterwards. MakeWindow centres a top-level window whose client size comes
 * from twips, passing the ControlWindow itself as the creation parameter that KeepOwner stores.
 * CreateChild records each control's handle by its Control value, and Place, Show and Enable look
 * it up, skipping controls not made.
 */
#include "platform/win32/WindowKit.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/win32/Win32Trace.h"
#include "platform/win32/WinText.h"

namespace ordovan {

namespace {

constexpr int kFirstId = 100;
constexpr int kIconResource = 1;

// A screen that reports no vertical dpi is taken as 96.
int DpiY() {
  HDC dc = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
  ::ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : 96;
}

// There are 1440 twips to the inch, rounded per pixel: 96 dpi gives 15 and 120 dpi gives 12; with
// no dpi it falls back to 15.
int32_t TwipsPerPixel(int index) {
  HDC dc = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(dc, index);
  ::ReleaseDC(nullptr, dc);
  return dpi > 0 ? static_cast<int32_t>(std::lround(1440.0 / dpi)) : 15;
}

HICON LoadIconSized(HINSTANCE instance, int size) {
  auto icon = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(kIconResource),
                                              IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
  if (!icon) TraceFailure("LoadImageW", "program icon");
  return icon;
}

}  // namespace

void WindowKit::Load() {
  twipsX = TwipsPerPixel(LOGPIXELSX);
  twipsY = TwipsPerPixel(LOGPIXELSY);
  formFont = MakeFont(10.8, false);
  listFont = MakeFont(9.0, false);
  restartFont = MakeFont(10.2, false);
  messageFont = MakeFont(16.2, true);
  bannerFont = MakeFont(8.4, false);
  // Must come before ClassOf, which copies these handles into the class; before Load they are
  // null.
  icon = LoadIconSized(instance, 32);
  smallIcon = LoadIconSized(instance, 16);
}

WindowKit::~WindowKit() {
  for (HFONT f : {formFont, listFont, restartFont, messageFont, bannerFont})
    if (f) ::DeleteObject(f);
}

// Each edge is rounded on its own: with 15 twips per pixel, Left 150 and Width 1440 give left 10
// and right 106, a width of 96.
RECT WindowKit::ToPixels(const TwipsRect& r) const {
  auto px = [](int32_t twips, int32_t per) {
    return static_cast<LONG>(std::lround(static_cast<double>(twips) / per));
  };
  return {px(r.Left, twipsX), px(r.Top, twipsY), px(r.Left + r.Width, twipsX),
          px(r.Top + r.Height, twipsY)};
}

WNDCLASSEXW WindowKit::ClassOf(const wchar_t* name, WNDPROC proc) const {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  // A system colour index plus one stands for that colour's brush, as window classes take it.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.hIcon = icon;
  wc.hIconSm = smallIcon;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  return wc;
}

// Control ids start at 100, so a control whose value is 3 gets id 103.
int IdOf(Control c) { return kFirstId + static_cast<int>(c); }

std::wstring FromAnsi(const std::string& s) { return ToWide(s, CP_ACP); }
std::wstring FromUtf8(const std::string& s) { return ToWide(s, CP_UTF8); }

HFONT MakeFont(double points, bool bold) {
  // A negative height asks for the character height; 10.8 points at 96 dpi gives 14.4, so the
  // height is -14.
  const int height = -static_cast<int>(std::lround(points * DpiY() / 72.0));
  HFONT font = ::CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                             EASTEUROPE_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
  if (!font) TraceFailure("CreateFontW", "Arial");
  return font;
}

// The frame is added around the wanted client size, then the window is centred on the primary
// screen.
RECT CentredWindow(int clientWidth, int clientHeight, DWORD style, DWORD exStyle) {
  RECT r = {0, 0, clientWidth, clientHeight};
  ::AdjustWindowRectEx(&r, style, FALSE, exStyle);
  const int w = r.right - r.left, h = r.bottom - r.top;
  const int x = (::GetSystemMetrics(SM_CXSCREEN) - w) / 2;
  const int y = (::GetSystemMetrics(SM_CYSCREEN) - h) / 2;
  return {x, y, x + w, y + h};
}

void RegisterWindowClass(const WNDCLASSEXW& wc, const char* name) {
  if (!::RegisterClassExW(&wc)) TraceFailure("RegisterClassExW", name);
}

// lpCreateParams is the last argument of CreateWindowExW, which for MakeWindow is the
// ControlWindow.
void KeepOwner(HWND hwnd, LPARAM createParams) {
  auto* cs = reinterpret_cast<CREATESTRUCTW*>(createParams);
  ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
}

void ControlWindow::Place(Control control, const TwipsRect& rect) {
  HWND h = Handle(control);
  // A control that was never made, or has been destroyed, is left alone.
  if (!h) return;
  const RECT r = kit_.ToPixels(rect);
  ::MoveWindow(h, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void ControlWindow::Show(Control control, bool visible) {
  if (HWND h = Handle(control)) ::ShowWindow(h, visible ? SW_SHOW : SW_HIDE);
}

void ControlWindow::Enable(Control control, bool enabled) {
  if (HWND h = Handle(control)) ::EnableWindow(h, enabled ? TRUE : FALSE);
}

// Children are destroyed with their parent, so only the handles are cleared, which makes the
// control calls no-ops.
void ControlWindow::Destroy() {
  if (window_) ::DestroyWindow(window_);
  window_ = nullptr;
  std::fill(std::begin(controls_), std::end(controls_), nullptr);
}

bool ControlWindow::MakeWindow(const wchar_t* cls, const std::string& caption,
                               int32_t clientWidth, int32_t clientHeight) {
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPSIBLINGS;
  // Converted from the origin, so right and bottom are the client width and height in pixels.
  const RECT client = kit_.ToPixels({0, 0, clientWidth, clientHeight});
  const RECT r = CentredWindow(client.right, client.bottom, style, 0);
  window_ = ::CreateWindowExW(0, cls, FromUtf8(caption).c_str(), style, r.left, r.top,
                              r.right - r.left, r.bottom - r.top, nullptr, nullptr, kit_.instance,
                              this);
  if (!window_) TraceFailure("CreateWindowExW", "top-level window");
  return window_ != nullptr;
}

HWND ControlWindow::CreateChild(HWND parent, const wchar_t* cls, const std::wstring& text,
                                DWORD style, DWORD exStyle, Control id, HFONT font, void* owner) {
  // Made at zero size; Place gives it its position and size later.
  HWND h = ::CreateWindowExW(exStyle, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0,
                             0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdOf(id))),
                             kit_.instance, owner);
  if (!h) TraceFailure("CreateWindowExW", "child control");
  if (h && font) ::SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // Stored even when creation failed, so Handle then returns null for that control.
  controls_[static_cast<int>(id)] = h;
  return h;
}

}  // namespace ordovan
