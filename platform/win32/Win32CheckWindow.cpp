#include "platform/win32/Win32CheckWindow.h"

#include "platform/win32/Win32Trace.h"

namespace ordovan {

namespace {

constexpr wchar_t kCheckClass[] = L"ORDOVAN_frmVerzio";

// Average character width of a font, as the list box measures dialog units.
int AverageCharWidth(HWND hwnd, HFONT font) {
  HDC dc = ::GetDC(hwnd);
  HGDIOBJ old = ::SelectObject(dc, font);
  SIZE size = {0, 0};
  static const wchar_t kAlphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  ::GetTextExtentPoint32W(dc, kAlphabet, 52, &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(hwnd, dc);
  return size.cx > 0 ? (size.cx / 26 + 1) / 2 : 6;
}

bool IsKeyboardOrMouse(UINT msg) {
  return (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) ||
         (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) ||
         (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK) ||
         (msg >= 0x00AB && msg <= 0x00AD);  // WM_NCXBUTTONDOWN .. WM_NCXBUTTONDBLCLK
}

}  // namespace

Win32CheckWindow::Win32CheckWindow(const WindowKit& kit) : ControlWindow(kit), progress_(kit) {
  exitPressed_ = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!exitPressed_) TraceFailure("CreateEventW", "exit button");
}

Win32CheckWindow::~Win32CheckWindow() {
  if (exitPressed_) ::CloseHandle(exitPressed_);
}

void Win32CheckWindow::Register(const WindowKit& kit) {
  RegisterWindowClass(kit.ClassOf(kCheckClass, Proc), "check window");
}

void Win32CheckWindow::Make() {
  if (window_) return;
  const WindowDesign& design = kit_.design;
  if (!MakeWindow(kCheckClass, design.CheckCaption, design.CheckClientWidth,
                  design.CheckClientHeight))
    return;

  const DWORD frame = BS_GROUPBOX | WS_CLIPCHILDREN;
  const DWORD list = WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_USETABSTOPS;
  struct FrameAndList {
    Control frame, list;
    const std::string& caption;
  };
  const FrameAndList parts[] = {
      {Control::CheckFrame, Control::CheckList, design.FrameCheck},
      {Control::OperationsFrame, Control::OperationsList, design.FrameOperations},
      {Control::ErrorsFrame, Control::ErrorsList, design.FrameErrors},
  };
  for (const auto& p : parts) {
    HWND f = CreateChild(window_, L"BUTTON", FromUtf8(p.caption), frame, 0, p.frame,
                         kit_.formFont);
    // The list is the frame's child: hiding the frame hides it, and its
    // place is measured from the frame as in the window's design.
    HWND l = CreateChild(f, L"LISTBOX", L"", list, WS_EX_CLIENTEDGE, p.list, kit_.listFont);
    // Tab stops are in quarters of the font's average character width.
    INT stop = ::MulDiv(design.ListTabStop, 4, kit_.twipsX * AverageCharWidth(l, kit_.listFont));
    ::SendMessageW(l, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
  }
  progress_.Attach(CreateChild(window_, Win32ProgressControl::ClassName(), L"", 0, 0,
                               Control::Progress, kit_.formFont, &progress_));
  CreateChild(window_, L"BUTTON", FromUtf8(design.ExitButton), BS_DEFPUSHBUTTON | WS_TABSTOP, 0,
              Control::ExitButton, kit_.formFont);

  for (const auto& [control, place] : design.CheckPlaces) Place(control, place);
}

void Win32CheckWindow::SetCaption(const std::string& caption) {
  if (window_) ::SetWindowTextW(window_, FromAnsi(caption).c_str());
}

void Win32CheckWindow::AddItems(Control list, const std::string& items) {
  HWND h = Handle(list);
  if (!h) return;
  LRESULT index = LB_ERR;
  for (size_t at = 0; at < items.size();) {
    const size_t end = items.find('\0', at);
    const std::wstring w = FromAnsi(items.substr(at, end - at));
    const LRESULT added = ::SendMessageW(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(w.c_str()));
    if (added >= 0) index = added;
    at = end + 1;
  }
  // Selecting the last item scrolls it into view.
  if (index >= 0) ::SendMessageW(h, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void Win32CheckWindow::ShowNow() {
  if (!window_) return;
  ::ShowWindow(window_, SW_SHOW);
  ::UpdateWindow(window_);
  HWND button = Handle(Control::ExitButton);
  if (button && ::IsWindowEnabled(button)) ::SetFocus(button);
}

void Win32CheckWindow::Enable(Control control, bool enabled) {
  HWND h = Handle(control);
  if (!h) return;
  ::EnableWindow(h, enabled ? TRUE : FALSE);
  if (control != Control::ExitButton) return;
  // The exit button is enabled at the finish: from then on the user may
  // act on the windows.
  acceptInput_ = enabled;
  if (enabled && ::IsWindowVisible(window_)) ::SetFocus(h);
}

void Win32CheckWindow::Destroy() {
  ControlWindow::Destroy();
  progress_.ReleaseBuffer();
}

bool Win32CheckWindow::TakesMessage(MSG& msg) {
  if (!acceptInput_ && msg.hwnd && IsKeyboardOrMouse(msg.message)) return true;
  return window_ && ::IsDialogMessageW(window_, &msg);
}

LRESULT CALLBACK Win32CheckWindow::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = static_cast<Win32CheckWindow*>(OwnerOf<ControlWindow>(hwnd));
  switch (msg) {
    case WM_NCCREATE:
      KeepOwner(hwnd, lParam);
      break;
    case WM_COMMAND:
      if (self && LOWORD(wParam) == IdOf(Control::ExitButton) && HIWORD(wParam) == BN_CLICKED) {
        // Carried out by the run's thread, which waits for it.
        if (self->exitPressed_) ::SetEvent(self->exitPressed_);
        return 0;
      }
      break;
    case DM_GETDEFID:
      return MAKELRESULT(IdOf(Control::ExitButton), DC_HASDEFID);
    case WM_CLOSE:
      // No close box: Alt+F4 or the taskbar's "Close window" change nothing
      // during the run or after it; the exit button is the way out.
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace ordovan
