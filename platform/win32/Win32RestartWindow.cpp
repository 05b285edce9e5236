/*
 * Builds and runs a modal restart notice. Make creates the window once, with a frame, a centred
 * message and a default exit button. SetText shows a message and shrinks its bold font until it
 * fits. RunModal disables a given window and pumps messages until the button or a close ends the
 * loop. The procedure turns those events into the pressed_ and modal_ flags that RunModal reads.
 */
#include "platform/win32/Win32RestartWindow.h"

#include "platform/win32/Win32Trace.h"

namespace ordovan {

namespace {

constexpr wchar_t kRestartClass[] = L"ORDOVAN_frmReStart";

}  // namespace

void Win32RestartWindow::Register(const WindowKit& kit) {
  RegisterWindowClass(kit.ClassOf(kRestartClass, Proc), "restart window");
}

void Win32RestartWindow::Make() {
  // A repeat call does nothing, so the children are never created twice.
  if (window_) return;
  const WindowDesign& design = kit_.design;
  if (!MakeWindow(kRestartClass, design.RestartCaption, design.RestartClientWidth,
                  design.RestartClientHeight))
    return;
  CreateChild(window_, L"STATIC", L"", SS_LEFT, 0, Control::RestartFrame, kit_.restartFont);
  CreateChild(window_, L"STATIC", L"", SS_CENTER | SS_NOPREFIX, 0, Control::RestartMessage,
              kit_.messageFont);
  CreateChild(window_, L"BUTTON", FromUtf8(design.ExitButton), BS_DEFPUSHBUTTON | WS_TABSTOP, 0,
              Control::RestartExitButton, kit_.restartFont);
  Place(Control::RestartFrame, design.RestartFrame);
  Place(Control::RestartMessage, design.RestartLabel);
  Place(Control::RestartExitButton, design.RestartButton);
}

void Win32RestartWindow::Place(Control control, const TwipsRect& rect) {
  HWND h = Handle(control);
  if (!h) return;
  // Only the message is placed relative to the frame; other controls use the base placement.
  if (control != Control::RestartMessage) {
    ControlWindow::Place(control, rect);
    return;
  }
  RECT r = kit_.ToPixels(rect);
  RECT frame = kit_.ToPixels(kit_.design.RestartFrame);
  // The frame's real position, mapped to client coordinates, wins over its designed one, so the
  // message lands inside a moved frame.
  if (HWND fh = Handle(Control::RestartFrame)) {
    ::GetWindowRect(fh, &frame);
    ::MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&frame), 2);
  }
  ::OffsetRect(&r, frame.left, frame.top);
  ::MoveWindow(h, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void Win32RestartWindow::SetText(const std::string& text) {
  HWND h = Handle(Control::RestartMessage);
  if (!h) return;
  const std::wstring w = FromAnsi(text);
  ::SetWindowTextW(h, w.c_str());
  FitText(h, w);
}

// The message is drawn in 16.2 pt bold when it fits the label; a longer
// text, or a machine whose Arial runs wider, gets the largest smaller size
// that shows every line instead of a cut-off last line.
void Win32RestartWindow::FitText(HWND label, const std::wstring& text) {
  RECT area;
  ::GetClientRect(label, &area);
  if (area.right <= 0 || area.bottom <= 0) return;
  HDC dc = ::GetDC(label);
  HFONT chosen = nullptr;
  // Sizes tried run 16.2, 15.6 and so on down to about 7.2. That last one is kept even if it does
  // not fit, since 6.6 would fall below 7.0.
  for (double points = 16.2; points >= 7.0 && !chosen; points -= 0.6) {
    HFONT f = points == 16.2 ? kit_.messageFont : MakeFont(points, true);
    HGDIOBJ old = ::SelectObject(dc, f);
    // DT_CALCRECT keeps the width and sets the bottom to what the wrapped text needs, without
    // drawing.
    RECT need = {0, 0, area.right, 0};
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &need,
                DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
    ::SelectObject(dc, old);
    const bool fits = need.bottom <= area.bottom && need.right <= area.right;
    if (fits || points - 0.6 < 7.0)
      chosen = f;
    else if (f != kit_.messageFont)
      ::DeleteObject(f);
  }
  ::ReleaseDC(label, dc);
  ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(chosen), TRUE);
  // messageFont is shared and never owned, so only a font made here is kept in fittedFont_ and
  // later deleted.
  if (fittedFont_ && fittedFont_ != chosen) ::DeleteObject(fittedFont_);
  fittedFont_ = chosen == kit_.messageFont ? nullptr : chosen;
}

bool Win32RestartWindow::RunModal(HWND checkWindow) {
  if (!window_) return false;
  // The window is re-enabled only if it was enabled here, so one already disabled stays so.
  const bool checkEnabled = checkWindow && ::IsWindowEnabled(checkWindow);
  if (checkEnabled) ::EnableWindow(checkWindow, FALSE);
  ::ShowWindow(window_, SW_SHOW);
  ::SetForegroundWindow(window_);
  ::SetFocus(Handle(Control::RestartExitButton));
  ::UpdateWindow(window_);
  modal_ = true;
  pressed_ = false;
  MSG msg;
  while (modal_) {
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // A taken WM_QUIT is posted again so the outer loop also sees it and ends.
      if (got == 0) ::PostQuitMessage(static_cast<int>(msg.wParam));
      if (got < 0) TraceFailure("GetMessageW", "restart window");
      break;
    }
    // IsDialogMessageW gives Tab moves and Enter to the default button.
    if (::IsDialogMessageW(window_, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  modal_ = false;
  // After the button, the window stays shown and checkWindow stays disabled.
  if (pressed_) return true;
  if (checkEnabled) ::EnableWindow(checkWindow, TRUE);
  ::ShowWindow(window_, SW_HIDE);
  return false;
}

void Win32RestartWindow::Destroy() {
  ControlWindow::Destroy();
  if (fittedFont_) ::DeleteObject(fittedFont_);
  fittedFont_ = nullptr;
}

LRESULT CALLBACK Win32RestartWindow::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = static_cast<Win32RestartWindow*>(OwnerOf<ControlWindow>(hwnd));
  switch (msg) {
    case WM_NCCREATE:
      KeepOwner(hwnd, lParam);
      break;
    case WM_COMMAND:
      if (self && LOWORD(wParam) == IdOf(Control::RestartExitButton) &&
          HIWORD(wParam) == BN_CLICKED) {
        self->pressed_ = true;
        self->modal_ = false;
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC: {
      // The frame and the message share the highlighted-text colour.
      HDC dc = reinterpret_cast<HDC>(wParam);
      ::SetBkColor(dc, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
      ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
      // The brush paints the statics' background in the colour set on the DC.
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_HIGHLIGHTTEXT));
    }
    case DM_GETDEFID:
      // Naming the exit button as the default lets Enter press it.
      return MAKELRESULT(IdOf(Control::RestartExitButton), DC_HASDEFID);
    case WM_CLOSE:
      // Closed some other way than by its button: the caller goes on.
      if (self) self->modal_ = false;
      ::ShowWindow(hwnd, SW_HIDE);
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace ordovan
