#include "platform/win32/Win32Windows.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/win32/WinText.h"

namespace ordovan {

namespace {

constexpr wchar_t kCheckClass[] = L"ORDOVAN_frmVerzio";
constexpr wchar_t kRestartClass[] = L"ORDOVAN_frmReStart";
constexpr wchar_t kSplashClass[] = L"ORDOVAN_frmStart";
constexpr wchar_t kProgressClass[] = L"VK_ProgressIndicator";
constexpr int kFirstId = 100;
constexpr int kSplashResource = 101;  // RT_BITMAP
constexpr int kIconResource = 1;

// The window thread carries out queued tasks for at most this long before
// it looks at its messages again, so that they never wait much longer.
constexpr DWORD kTaskSliceMs = 10;
// The run waits when this many tasks are queued: what the windows show
// never lags far behind the run, and the queue stays small.
constexpr size_t kMaxQueued = 1024;
// List items handed over in one task when a window is made late.
constexpr size_t kItemsPerTask = 256;

int IdOf(Control c) { return kFirstId + static_cast<int>(c); }

std::wstring FromAnsi(const std::string& s) { return ToWide(s, CP_ACP); }
std::wstring FromUtf8(const std::string& s) { return ToWide(s, CP_UTF8); }

int DpiY() {
  HDC dc = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
  ::ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : 96;
}

// Arial in the East European character set, sized in points.
HFONT MakeFont(double points, bool bold) {
  const int height = -static_cast<int>(std::lround(points * DpiY() / 72.0));
  return ::CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                       EASTEUROPE_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
}

int32_t TwipsPerPixel(int index) {
  HDC dc = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(dc, index);
  ::ReleaseDC(nullptr, dc);
  return dpi > 0 ? static_cast<int32_t>(std::lround(1440.0 / dpi)) : 15;
}

// Window size for a wanted client size, centred on the screen.
RECT CentredWindow(int clientWidth, int clientHeight, DWORD style, DWORD exStyle) {
  RECT r = {0, 0, clientWidth, clientHeight};
  ::AdjustWindowRectEx(&r, style, FALSE, exStyle);
  const int w = r.right - r.left, h = r.bottom - r.top;
  const int x = (::GetSystemMetrics(SM_CXSCREEN) - w) / 2;
  const int y = (::GetSystemMetrics(SM_CYSCREEN) - h) / 2;
  return {x, y, x + w, y + h};
}

Win32Windows* Self(HWND hwnd) {
  return reinterpret_cast<Win32Windows*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

LRESULT StoreSelf(HWND hwnd, LPARAM lParam) {
  auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
  ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  return 0;
}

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

// Runs the messages sent to this thread's windows (another program's
// broadcast, say) while it waits for an object, so that waiting on the
// window thread never makes anyone wait on this one; posted messages stay
// queued, so nothing of the run is entered meanwhile.
void WaitAnsweringSent(HANDLE object) {
  for (;;) {
    const DWORD r = ::MsgWaitForMultipleObjects(1, &object, FALSE, INFINITE, QS_SENDMESSAGE);
    if (r != WAIT_OBJECT_0 + 1) return;
    MSG msg;
    ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  }
}

}  // namespace

Win32Windows::Win32Windows(HINSTANCE instance) : instance_(instance) {
  twipsX_ = TwipsPerPixel(LOGPIXELSX);
  twipsY_ = TwipsPerPixel(LOGPIXELSY);
  formFont_ = MakeFont(10.8, false);
  listFont_ = MakeFont(9.0, false);
  restartFont_ = MakeFont(10.2, false);
  messageFont_ = MakeFont(16.2, true);
  bannerFont_ = MakeFont(8.4, false);
  icon_ = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                          32, 32, LR_DEFAULTCOLOR));
  smallIcon_ = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(kIconResource),
                                               IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
  ::InitializeCriticalSection(&lock_);
  RegisterClasses();
}

Win32Windows::~Win32Windows() {
  Close();
  for (HANDLE h : {wake_, done_, room_, exitPressed_})
    if (h) ::CloseHandle(h);
  ::DeleteCriticalSection(&lock_);
  for (HFONT f : {formFont_, listFont_, restartFont_, messageFont_, bannerFont_})
    if (f) ::DeleteObject(f);
}

void Win32Windows::RegisterClasses() {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.hInstance = instance_;
  wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.hIcon = icon_;
  wc.hIconSm = smallIcon_;

  wc.lpfnWndProc = CheckProc;
  wc.lpszClassName = kCheckClass;
  ::RegisterClassExW(&wc);

  wc.lpfnWndProc = RestartProc;
  wc.lpszClassName = kRestartClass;
  ::RegisterClassExW(&wc);

  wc.lpfnWndProc = SplashProc;
  wc.lpszClassName = kSplashClass;
  wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
  ::RegisterClassExW(&wc);

  wc.lpfnWndProc = ProgressProc;
  wc.lpszClassName = kProgressClass;
  // A DC of its own: the control measures its text for each percent, and
  // such a DC is had without a trip to the window server.
  wc.style = CS_OWNDC;
  wc.hbrBackground = nullptr;  // paints every pixel itself
  wc.hIcon = wc.hIconSm = nullptr;
  ::RegisterClassExW(&wc);
}

// ------------------------------------------------------------ the two threads

bool Win32Windows::StartWindowThread() {
  if (thread_) return true;
  if (!wake_) {
    wake_ = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    done_ = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    room_ = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    exitPressed_ = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!wake_ || !done_ || !room_ || !exitPressed_) return false;
  }
  thread_ = ::CreateThread(nullptr, 0, &Win32Windows::WindowThread, this, 0, &threadId_);
  return thread_ != nullptr;
}

void Win32Windows::Post(std::function<void()> task) {
  // Without a window thread (it could not be started) the windows are the
  // run's own, as they are on the window thread itself.
  if (::GetCurrentThreadId() == threadId_ || !StartWindowThread()) {
    task();
    return;
  }
  for (;;) {
    ::EnterCriticalSection(&lock_);
    if (tasks_.size() < kMaxQueued) {
      const bool wasEmpty = tasks_.empty();
      tasks_.push_back(std::move(task));
      ::LeaveCriticalSection(&lock_);
      if (wasEmpty) ::SetEvent(wake_);
      return;
    }
    waitingForRoom_ = true;
    ::LeaveCriticalSection(&lock_);
    WaitAnsweringSent(room_);
  }
}

void Win32Windows::Call(const std::function<void()>& task) {
  if (::GetCurrentThreadId() == threadId_ || !StartWindowThread()) {
    task();
    return;
  }
  Post([this, &task] {
    task();
    ::SetEvent(done_);
  });
  WaitAnsweringSent(done_);
}

void Win32Windows::Close() {
  if (!thread_) return;
  if (::GetCurrentThreadId() != threadId_) {
    Post([this] { stopping_ = true; });
    ::WaitForSingleObject(thread_, 5000);
  }
  ::CloseHandle(thread_);
  thread_ = nullptr;
}

DWORD WINAPI Win32Windows::WindowThread(void* param) {
  auto* self = static_cast<Win32Windows*>(param);
  self->WindowLoop();
  // The windows go first: nothing of the ending keeps one on the screen
  // unanswered.
  self->DestroyWindows();
  self->ReleaseProgressBuffer();
  if (self->fittedFont_) ::DeleteObject(self->fittedFont_);
  self->fittedFont_ = nullptr;
  return 0;
}

void Win32Windows::DestroyWindows() {
  // Children go with their window.
  for (HWND* w : {&restart_, &check_, &splash_}) {
    if (*w) ::DestroyWindow(*w);
    *w = nullptr;
  }
  banner_ = nullptr;
  std::fill(std::begin(controls_), std::end(controls_), nullptr);
  // Messages another program sent to a window just before it went are
  // answered now, not left to the thread's end.
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

// Messages first, then a slice of the queued tasks, then a wait for either.
// Paint, timer and system messages are handled as they come; keyboard and
// mouse input to the windows is dropped until the finish lets the user act.
void Win32Windows::WindowLoop() {
  for (;;) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return;
      if (DropsInput(msg)) continue;
      // The dialog manager gives Enter to the default button and Alt+K to
      // the exit button.
      if (check_ && ::IsDialogMessageW(check_, &msg)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    const bool more = RunQueuedTasks();
    if (stopping_) return;
    if (!more) ::MsgWaitForMultipleObjects(1, &wake_, FALSE, INFINITE, QS_ALLINPUT);
  }
}

bool Win32Windows::DropsInput(const MSG& msg) const {
  return !acceptInput_ && msg.hwnd && IsKeyboardOrMouse(msg.message);
}

// True when tasks are left after the slice.
bool Win32Windows::RunQueuedTasks() {
  const DWORD start = ::GetTickCount();
  for (;;) {
    std::function<void()> task;
    ::EnterCriticalSection(&lock_);
    if (tasks_.empty()) {
      ::LeaveCriticalSection(&lock_);
      return false;
    }
    task = std::move(tasks_.front());
    tasks_.pop_front();
    if (waitingForRoom_ && tasks_.size() < kMaxQueued / 2) {
      waitingForRoom_ = false;
      ::SetEvent(room_);
    }
    ::LeaveCriticalSection(&lock_);
    task();
    if (stopping_) return false;
    if (::GetTickCount() - start >= kTaskSliceMs) return true;
  }
}

void Win32Windows::RunMessageLoop() {
  // The windows' messages run on their own thread; this one waits for the
  // exit button and carries out what it does.
  if (!exitPressed_) return;
  for (;;) {
    HANDLE waits[2] = {exitPressed_, thread_};
    const DWORD count = thread_ ? 2 : 1;
    const DWORD r = ::MsgWaitForMultipleObjects(count, waits, FALSE, INFINITE, QS_ALLINPUT);
    if (r == WAIT_OBJECT_0) {
      if (onCheckExit_) onCheckExit_();
      continue;
    }
    if (r == WAIT_OBJECT_0 + 1 && count == 2) return;  // the window thread ended
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
}

void Win32Windows::SetExitHandlers(std::function<void()> onCheckExit,
                                   std::function<void()> onRestartExit) {
  onCheckExit_ = std::move(onCheckExit);
  onRestartExit_ = std::move(onRestartExit);
}

HWND Win32Windows::CreateChild(HWND parent, const wchar_t* cls, const std::wstring& text,
                               DWORD style, DWORD exStyle, Control id, HFONT font) {
  HWND h = ::CreateWindowExW(exStyle, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0,
                             0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdOf(id))),
                             instance_, this);
  if (h && font) ::SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  controls_[static_cast<int>(id)] = h;
  return h;
}

RECT Win32Windows::ToPixels(const TwipsRect& r) const {
  // Edges are converted, not sizes, so that neighbours keep their gaps.
  auto px = [](int32_t twips, int32_t per) {
    return static_cast<LONG>(std::lround(static_cast<double>(twips) / per));
  };
  return {px(r.Left, twipsX_), px(r.Top, twipsY_), px(r.Left + r.Width, twipsX_),
          px(r.Top + r.Height, twipsY_)};
}

// ------------------------------------------------------------ check window

bool Win32Windows::IsRestartControl(Control c) {
  return c == Control::RestartFrame || c == Control::RestartMessage || c == Control::RestartExitButton;
}

// Each window is made when it is first to be seen, as making the two of
// them costs a quick check that shows neither a good part of its time.
// What the run set on the check window before goes in right after it.
void Win32Windows::RequestCheckWindow() {
  if (checkRequested_) return;
  checkRequested_ = true;
  CheckState state = std::move(pending_);
  pending_ = CheckState{};
  Post([this, caption = std::move(state.caption), places = std::move(state.places),
        shown = std::move(state.shown), enabled = std::move(state.enabled)] {
    MakeCheckWindow();
    if (!check_) return;
    if (caption) ::SetWindowTextW(check_, FromAnsi(*caption).c_str());
    for (const auto& [control, place] : places) Place(control, place);
    for (const auto& [control, visible] : shown)
      if (HWND h = Handle(control)) ::ShowWindow(h, visible ? SW_SHOW : SW_HIDE);
    for (const auto& [control, on] : enabled) Enable(control, on);
  });
  // The items in parts, so that a long list keeps the window answering.
  for (const auto& [list, items] : state.items) {
    size_t from = 0, at = 0, count = 0;
    while (at < items.size()) {
      at = items.find('\0', at) + 1;
      if (++count == kItemsPerTask || at >= items.size()) {
        Post([this, list = list, part = items.substr(from, at - from)] { AddItems(list, part); });
        from = at;
        count = 0;
      }
    }
  }
  if (state.progress) {
    Post([this, paint = *state.progress] {
      progress_ = paint;
      if (HWND bar = Handle(Control::Progress))
        ::SetWindowTextW(bar, FromAnsi(progress_.Text).c_str());
    });
  }
}

void Win32Windows::MakeCheckWindow() {
  if (check_) return;
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPSIBLINGS;
  const RECT client = ToPixels({0, 0, design_.CheckClientWidth, design_.CheckClientHeight});
  const RECT r = CentredWindow(client.right, client.bottom, style, 0);
  check_ = ::CreateWindowExW(0, kCheckClass, FromUtf8(design_.CheckCaption).c_str(), style,
                             r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                             instance_, this);
  if (!check_) return;

  const DWORD frame = BS_GROUPBOX | WS_CLIPCHILDREN;
  const DWORD list = WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_USETABSTOPS;
  struct FrameAndList {
    Control frame, list;
    const std::string& caption;
  };
  const FrameAndList parts[] = {
      {Control::CheckFrame, Control::CheckList, design_.FrameCheck},
      {Control::OperationsFrame, Control::OperationsList, design_.FrameOperations},
      {Control::ErrorsFrame, Control::ErrorsList, design_.FrameErrors},
  };
  for (const auto& p : parts) {
    HWND f = CreateChild(check_, L"BUTTON", FromUtf8(p.caption), frame, 0, p.frame, formFont_);
    // The list is the frame's child: hiding the frame hides it, and its
    // place is measured from the frame as in the window's design.
    HWND l = CreateChild(f, L"LISTBOX", L"", list, WS_EX_CLIENTEDGE, p.list, listFont_);
    // Tab stops are in quarters of the font's average character width.
    INT stop = ::MulDiv(design_.ListTabStop, 4, twipsX_ * AverageCharWidth(l, listFont_));
    ::SendMessageW(l, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
  }
  CreateChild(check_, kProgressClass, L"", 0, 0, Control::Progress, formFont_);
  CreateChild(check_, L"BUTTON", FromUtf8(design_.ExitButton), BS_DEFPUSHBUTTON | WS_TABSTOP, 0,
              Control::ExitButton, formFont_);

  for (const auto& [control, place] : design_.CheckPlaces) Place(control, place);
}

void Win32Windows::SetCheckCaption(const std::string& caption) {
  if (!checkRequested_) {
    pending_.caption = caption;
    return;
  }
  Post([this, caption] {
    if (check_) ::SetWindowTextW(check_, FromAnsi(caption).c_str());
  });
}

void Win32Windows::PlaceControl(Control control, const TwipsRect& rect) {
  // The restart window takes its places from the design.
  if (IsRestartControl(control)) {
    if (restartRequested_) Post([this, control, rect] { Place(control, rect); });
    return;
  }
  if (!checkRequested_) {
    pending_.places[control] = rect;
    return;
  }
  Post([this, control, rect] { Place(control, rect); });
}

void Win32Windows::Place(Control control, const TwipsRect& rect) {
  HWND h = Handle(control);
  if (!h) return;
  RECT r = ToPixels(rect);
  if (control == Control::RestartMessage) {
    // The label sits in its frame; both are children of the window.
    RECT frame = ToPixels(design_.RestartFrame);
    if (HWND fh = Handle(Control::RestartFrame)) {
      ::GetWindowRect(fh, &frame);
      ::MapWindowPoints(nullptr, restart_, reinterpret_cast<POINT*>(&frame), 2);
    }
    ::OffsetRect(&r, frame.left, frame.top);
  }
  ::MoveWindow(h, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void Win32Windows::ShowControl(Control control, bool visible) {
  if (IsRestartControl(control)) {
    if (restartRequested_)
      Post([this, control, visible] {
        if (HWND h = Handle(control)) ::ShowWindow(h, visible ? SW_SHOW : SW_HIDE);
      });
    return;
  }
  if (!checkRequested_) {
    pending_.shown[control] = visible;
    return;
  }
  Post([this, control, visible] {
    if (HWND h = Handle(control)) ::ShowWindow(h, visible ? SW_SHOW : SW_HIDE);
  });
}

void Win32Windows::EnableControl(Control control, bool enabled) {
  if (IsRestartControl(control)) {
    if (restartRequested_) Post([this, control, enabled] { Enable(control, enabled); });
    return;
  }
  if (!checkRequested_) {
    pending_.enabled[control] = enabled;
    return;
  }
  Post([this, control, enabled] { Enable(control, enabled); });
}

void Win32Windows::Enable(Control control, bool enabled) {
  HWND h = Handle(control);
  if (!h) return;
  ::EnableWindow(h, enabled ? TRUE : FALSE);
  if (control != Control::ExitButton) return;
  // The exit button is enabled at the finish: from then on the user may
  // act on the windows.
  acceptInput_ = enabled;
  if (enabled && ::IsWindowVisible(check_)) ::SetFocus(h);
}

void Win32Windows::AddListItem(Control list, const std::string& text) {
  if (!checkRequested_) {
    // One block of text per list, the items ended by a zero, as small as
    // the list box would keep them.
    std::string& items = pending_.items[list];
    items += text.substr(0, text.find('\0'));
    items += '\0';
    return;
  }
  std::string item = text.substr(0, text.find('\0'));
  item += '\0';
  Post([this, list, item = std::move(item)] { AddItems(list, item); });
}

// Adds the items (each ended by a zero) and selects the last, which
// scrolls it into view.
void Win32Windows::AddItems(Control list, const std::string& items) {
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
  if (index >= 0) ::SendMessageW(h, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// What changed in a window is painted by the window thread at its next
// look at its messages, a few milliseconds later: each change to a list or
// to the progress control marks what it changed, and changes that come
// quicker than that are painted once. A repaint asked for by the run has
// nothing left to do then. Only windows of the run's own thread (no window
// thread could be started) are painted at once, as nothing else paints
// them during the run.
void Win32Windows::RepaintControl(Control control) {
  if (thread_ || !(IsRestartControl(control) ? restartRequested_ : checkRequested_)) return;
  if (HWND h = Handle(control))
    ::RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
}

void Win32Windows::RepaintCheckWindow() {
  if (thread_ || !check_) return;
  ::RedrawWindow(check_, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// Waits until the window shows, so that nothing the run does next comes
// before it.
void Win32Windows::ShowCheckWindow() {
  RequestCheckWindow();
  Call([this] {
    if (!check_) return;
    ::ShowWindow(check_, SW_SHOW);
    ::UpdateWindow(check_);
    HWND button = Handle(Control::ExitButton);
    if (button && ::IsWindowEnabled(button)) ::SetFocus(button);
  });
}

LRESULT CALLBACK Win32Windows::CheckProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Win32Windows* self = Self(hwnd);
  switch (msg) {
    case WM_NCCREATE:
      StoreSelf(hwnd, lParam);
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

// ---------------------------------------------------------- progress bar

void Win32Windows::PaintProgress(const ProgressPaint& paint) {
  if (!checkRequested_) {
    pending_.progress = paint;  // shown when the window is made
    return;
  }
  Post([this, paint] { ShowProgress(paint); });
}

// Asks for a WM_PAINT of what changed. Percents that come quicker than the
// window thread looks at its messages are painted once.
void Win32Windows::ShowProgress(const ProgressPaint& paint) {
  const ProgressPaint before = progress_;
  progress_ = paint;
  HWND h = Handle(Control::Progress);
  if (!h) return;
  // The window text carries the percentage for readers of the window.
  if (paint.Text != before.Text) ::SetWindowTextW(h, FromAnsi(paint.Text).c_str());
  if (!::IsWindowVisible(h)) return;  // WM_PAINT draws it when it shows
  HDC dc = ::GetDC(h);
  if (!dc) return;
  RECT area;
  const bool part = ProgressChange(h, dc, before, paint, area);
  ::ReleaseDC(h, dc);
  if (!part) {
    ::InvalidateRect(h, nullptr, FALSE);
  } else if (!::IsRectEmpty(&area)) {
    ::InvalidateRect(h, &area, FALSE);
  }
}

// Where a new picture differs from the one before, when only the bar's
// length and the text moved (the case of every percent of a range): the
// strip between the bar's old and new ends, and the band where either text
// lies. False when more changed, and the whole control is to be painted.
bool Win32Windows::ProgressChange(HWND hwnd, HDC dc, const ProgressPaint& a,
                                  const ProgressPaint& b, RECT& changed) {
  ProgressPaint rest = b;
  rest.Text = a.Text;
  rest.Bar = a.Bar;
  rest.BarVisible = a.BarVisible;
  const bool onlyBarAndText =
      rest.Background == a.Background && rest.Label == a.Label &&
      rest.Horizontal == a.Horizontal && rest.ForeColor == a.ForeColor &&
      rest.BackColor == a.BackColor && rest.ProgressColor == a.ProgressColor &&
      rest.BorderStyle == a.BorderStyle && rest.Appearance == a.Appearance &&
      a.Bar.Left == b.Bar.Left && a.Bar.Top == b.Bar.Top &&
      (b.Horizontal ? a.Bar.Height == b.Bar.Height : a.Bar.Width == b.Bar.Width);
  if (!onlyBarAndText) return false;
  RECT client;
  ::GetClientRect(hwnd, &client);
  ::SetRectEmpty(&changed);

  // The bar's rectangle when it shows; the strip below is widened by a pixel
  // each way for the edge pixel that the painting's Rectangle adds.
  auto painted = [this](const ProgressPaint& p) {
    RECT r = ToPixels(p.Bar);
    if (!p.BarVisible || r.right <= r.left || r.bottom <= r.top) return RECT{0, 0, 0, 0};
    return r;
  };
  const RECT was = painted(a), now = painted(b);
  if (!::EqualRect(&was, &now)) {
    RECT strip;
    if (::IsRectEmpty(&was) || ::IsRectEmpty(&now)) {
      ::UnionRect(&strip, &was, &now);
    } else if (b.Horizontal) {
      strip = {std::min(was.right, now.right), now.top, std::max(was.right, now.right), now.bottom};
    } else {
      strip = {now.left, std::min(was.bottom, now.bottom), now.right, std::max(was.bottom, now.bottom)};
    }
    ::InflateRect(&strip, 1, 1);
    ::UnionRect(&changed, &changed, &strip);
  }

  if (a.Text != b.Text) {
    // The text is centred in the label's rectangle: the band from the left
    // of the wider text to its right, the whole height, with room for
    // glyphs that reach past their advance.
    HGDIOBJ oldFont = ::SelectObject(dc, formFont_);
    LONG width = 0;
    for (const std::string* t : {&a.Text, &b.Text}) {
      const std::wstring w = FromAnsi(*t);
      SIZE size = {0, 0};
      ::GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), &size);
      width = std::max(width, size.cx);
    }
    ::SelectObject(dc, oldFont);
    const RECT label = ToPixels(b.Label);
    const LONG middle = (label.left + label.right) / 2;
    RECT band = {middle - width / 2 - 4, client.top, middle + width / 2 + 4, client.bottom};
    ::UnionRect(&changed, &changed, &band);
  }
  ::IntersectRect(&changed, &changed, &client);
  return true;
}

// The off-screen picture is kept between paints (made anew only when the
// control's size changes); each paint draws the whole picture clipped to
// the part being painted and copies just that part.
void Win32Windows::PaintProgressControl(HWND hwnd, HDC target, const RECT& area) {
  RECT client;
  ::GetClientRect(hwnd, &client);
  const int w = client.right, h = client.bottom;
  if (w <= 0 || h <= 0) return;
  if (!progressDC_ || progressSize_.cx != w || progressSize_.cy != h) {
    ReleaseProgressBuffer();
    progressDC_ = ::CreateCompatibleDC(target);
    progressBitmap_ = ::CreateCompatibleBitmap(target, w, h);
    if (!progressDC_ || !progressBitmap_) {
      ReleaseProgressBuffer();
      return;
    }
    progressOldBitmap_ = ::SelectObject(progressDC_, progressBitmap_);
    progressSize_ = {w, h};
  }
  HDC dc = progressDC_;
  ::IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));

  const ProgressPaint& p = progress_;
  RECT back = ToPixels(p.Background);
  HBRUSH backBrush = ::CreateSolidBrush(p.BackColor);
  ::FillRect(dc, &back, backBrush);
  ::DeleteObject(backBrush);

  RECT label = ToPixels(p.Label);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, p.ProgressColor);
  HGDIOBJ oldFont = ::SelectObject(dc, formFont_);
  const std::wstring text = FromAnsi(p.Text);
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &label,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  ::SelectObject(dc, oldFont);

  if (p.BorderStyle != 0) {
    if (p.Appearance != 0) {
      ::DrawEdge(dc, &client, EDGE_SUNKEN, BF_RECT);
    } else {
      ::FrameRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    }
  }

  if (p.BarVisible) {
    // The bar merges with the inverse of what lies beneath, so the text
    // under it turns light.
    RECT bar = ToPixels(p.Bar);
    if (bar.right > bar.left && bar.bottom > bar.top) {
      HBRUSH barBrush = ::CreateSolidBrush(p.ForeColor);
      HGDIOBJ oldBrush = ::SelectObject(dc, barBrush);
      HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
      const int oldRop = ::SetROP2(dc, R2_MERGEPENNOT);
      ::Rectangle(dc, bar.left, bar.top, bar.right + 1, bar.bottom + 1);
      ::SetROP2(dc, oldRop);
      ::SelectObject(dc, oldPen);
      ::SelectObject(dc, oldBrush);
      ::DeleteObject(barBrush);
    }
  }
  ::SelectClipRgn(dc, nullptr);

  ::BitBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top, dc,
           area.left, area.top, SRCCOPY);
}

void Win32Windows::ReleaseProgressBuffer() {
  if (progressDC_ && progressOldBitmap_) ::SelectObject(progressDC_, progressOldBitmap_);
  if (progressBitmap_) ::DeleteObject(progressBitmap_);
  if (progressDC_) ::DeleteDC(progressDC_);
  progressDC_ = nullptr;
  progressBitmap_ = nullptr;
  progressOldBitmap_ = nullptr;
  progressSize_ = {0, 0};
}

LRESULT CALLBACK Win32Windows::ProgressProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE:
      StoreSelf(hwnd, lParam);
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd, &ps);
      if (Win32Windows* self = Self(hwnd)) self->PaintProgressControl(hwnd, dc, ps.rcPaint);
      ::EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_NCDESTROY:
      if (Win32Windows* self = Self(hwnd)) self->ReleaseProgressBuffer();
      break;
    default:
      break;
  }
  return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

// ---------------------------------------------------------- restart window

void Win32Windows::RequestRestartWindow() {
  if (restartRequested_) return;
  // The restart window measures its button by the check window's.
  RequestCheckWindow();
  restartRequested_ = true;
  Post([this, text = restartText_] {
    MakeRestartWindow();
    SetRestartLabel(text);
  });
}

void Win32Windows::MakeRestartWindow() {
  if (restart_) return;
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPSIBLINGS;
  const RECT client = ToPixels({0, 0, design_.RestartClientWidth, design_.RestartClientHeight});
  const RECT r = CentredWindow(client.right, client.bottom, style, 0);
  restart_ = ::CreateWindowExW(0, kRestartClass, FromUtf8(design_.RestartCaption).c_str(), style,
                               r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr,
                               nullptr, instance_, this);
  if (!restart_) return;
  CreateChild(restart_, L"STATIC", L"", SS_LEFT, 0, Control::RestartFrame, restartFont_);
  CreateChild(restart_, L"STATIC", L"", SS_CENTER | SS_NOPREFIX, 0, Control::RestartMessage,
              messageFont_);
  CreateChild(restart_, L"BUTTON", FromUtf8(design_.ExitButton), BS_DEFPUSHBUTTON | WS_TABSTOP, 0,
              Control::RestartExitButton, restartFont_);
  Place(Control::RestartFrame, design_.RestartFrame);
  Place(Control::RestartMessage, design_.RestartLabel);
  Place(Control::RestartExitButton, design_.RestartButton);
}

void Win32Windows::SetRestartText(const std::string& text) {
  restartText_ = text;
  if (restartRequested_) Post([this, text] { SetRestartLabel(text); });
}

void Win32Windows::SetRestartLabel(const std::string& text) {
  HWND h = Handle(Control::RestartMessage);
  if (!h) return;
  const std::wstring w = FromAnsi(text);
  ::SetWindowTextW(h, w.c_str());
  FitRestartText(h, w);
}

// The message is drawn in 16.2 pt bold when it fits the label; a longer
// text, or a machine whose Arial runs wider, gets the largest smaller size
// that shows every line instead of a cut-off last line.
void Win32Windows::FitRestartText(HWND label, const std::wstring& text) {
  RECT area;
  ::GetClientRect(label, &area);
  if (area.right <= 0 || area.bottom <= 0) return;
  HDC dc = ::GetDC(label);
  HFONT chosen = nullptr;
  for (double points = 16.2; points >= 7.0 && !chosen; points -= 0.6) {
    HFONT f = points == 16.2 ? messageFont_ : MakeFont(points, true);
    HGDIOBJ old = ::SelectObject(dc, f);
    RECT need = {0, 0, area.right, 0};
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &need,
                DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
    ::SelectObject(dc, old);
    const bool fits = need.bottom <= area.bottom && need.right <= area.right;
    if (fits || points - 0.6 < 7.0)
      chosen = f;
    else if (f != messageFont_)
      ::DeleteObject(f);
  }
  ::ReleaseDC(label, dc);
  ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(chosen), TRUE);
  if (fittedFont_ && fittedFont_ != chosen) ::DeleteObject(fittedFont_);
  fittedFont_ = chosen == messageFont_ ? nullptr : chosen;
}

void Win32Windows::ShowRestartWindowModal() {
  RequestRestartWindow();
  bool pressed = false;
  Call([this, &pressed] { pressed = RestartModal(); });
  // Its button ends the program, here on the run's thread.
  if (pressed && onRestartExit_) onRestartExit_();
}

// True when the window was left by its button.
bool Win32Windows::RestartModal() {
  if (!restart_) return false;
  const bool checkEnabled = check_ && ::IsWindowEnabled(check_);
  if (checkEnabled) ::EnableWindow(check_, FALSE);
  ::ShowWindow(restart_, SW_SHOW);
  ::SetForegroundWindow(restart_);
  ::SetFocus(Handle(Control::RestartExitButton));
  ::UpdateWindow(restart_);
  restartModal_ = true;
  restartPressed_ = false;
  MSG msg;
  while (restartModal_) {
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (::IsDialogMessageW(restart_, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  restartModal_ = false;
  if (restartPressed_) return true;  // the window stays until the program ends
  if (checkEnabled) ::EnableWindow(check_, TRUE);
  ::ShowWindow(restart_, SW_HIDE);
  return false;
}

LRESULT CALLBACK Win32Windows::RestartProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Win32Windows* self = Self(hwnd);
  switch (msg) {
    case WM_NCCREATE:
      StoreSelf(hwnd, lParam);
      break;
    case WM_COMMAND:
      if (self && LOWORD(wParam) == IdOf(Control::RestartExitButton) &&
          HIWORD(wParam) == BN_CLICKED) {
        self->restartPressed_ = true;
        self->restartModal_ = false;
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC: {
      // The frame and the message share the highlighted-text colour.
      HDC dc = reinterpret_cast<HDC>(wParam);
      ::SetBkColor(dc, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
      ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_HIGHLIGHTTEXT));
    }
    case DM_GETDEFID:
      return MAKELRESULT(IdOf(Control::RestartExitButton), DC_HASDEFID);
    case WM_CLOSE:
      // Closed some other way than by its button: the caller goes on.
      if (self) self->restartModal_ = false;
      ::ShowWindow(hwnd, SW_HIDE);
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

// ------------------------------------------------------------------ splash

bool Win32Windows::LoadSplashPicture() {
  // A bitmap resource is the file's BITMAPINFO and pixels, without the
  // file header: drawn as it is, no decoder needed.
  HRSRC res = ::FindResourceW(instance_, MAKEINTRESOURCEW(kSplashResource),
                              MAKEINTRESOURCEW(2));  // RT_BITMAP
  if (!res) return false;
  const DWORD size = ::SizeofResource(instance_, res);
  HGLOBAL loaded = ::LoadResource(instance_, res);
  const auto* data = static_cast<const BYTE*>(loaded ? ::LockResource(loaded) : nullptr);
  if (!data || size < sizeof(BITMAPINFOHEADER)) return false;
  const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(data);
  if (header->biSize < sizeof(BITMAPINFOHEADER) || header->biSize > size ||
      header->biWidth <= 0 || header->biHeight == 0 || header->biPlanes != 1 ||
      (header->biCompression != BI_RGB && header->biCompression != BI_BITFIELDS))
    return false;
  const int bits = header->biBitCount;
  const uint64_t colors = header->biClrUsed ? header->biClrUsed : (bits <= 8 ? 1u << bits : 0);
  const uint64_t masks =
      header->biCompression == BI_BITFIELDS && header->biSize == sizeof(BITMAPINFOHEADER) ? 12 : 0;
  const uint64_t offset = header->biSize + masks + colors * sizeof(RGBQUAD);
  const uint64_t height = header->biHeight < 0 ? -static_cast<int64_t>(header->biHeight)
                                               : header->biHeight;
  const uint64_t stride = ((static_cast<uint64_t>(header->biWidth) * bits + 31) / 32) * 4;
  if (offset + stride * height > size) return false;
  pictureInfo_ = reinterpret_cast<const BITMAPINFO*>(data);
  pictureBits_ = data + offset;
  pictureSize_.cx = header->biWidth;
  pictureSize_.cy = static_cast<LONG>(height);
  return true;
}

int32_t Win32Windows::ScreenWidth() { return ::GetSystemMetrics(SM_CXSCREEN); }

int32_t Win32Windows::ScreenHeight() { return ::GetSystemMetrics(SM_CYSCREEN); }

// The picture is read and drawn on the window thread.
std::optional<PixelRect> Win32Windows::SplashPictureSize() {
  std::optional<PixelRect> size;
  Call([this, &size] {
    if (!pictureTried_) {
      pictureTried_ = true;
      LoadSplashPicture();
    }
    if (pictureBits_) size = PixelRect{0, 0, pictureSize_.cx, pictureSize_.cy};
  });
  return size;
}

// Waits until the splash has painted: the user sees it before the run
// goes on.
void Win32Windows::ShowSplash(const SplashPlacement& placement) {
  Call([this, &placement] { MakeSplash(placement); });
}

void Win32Windows::MakeSplash(const SplashPlacement& placement) {
  if (!splash_) {
    const PixelRect& w = placement.Window;
    const PixelRect& b = placement.Banner;
    // The logic has placed the window around the picture's own size.
    splash_ = ::CreateWindowExW(WS_EX_TOOLWINDOW, kSplashClass, L"", WS_POPUP | WS_CLIPCHILDREN,
                                w.Left, w.Top, w.Width, w.Height, nullptr, nullptr, instance_,
                                this);
    if (!splash_) return;
    banner_ = ::CreateWindowExW(0, L"STATIC", FromUtf8(design_.SplashBanner).c_str(),
                                WS_CHILD | WS_VISIBLE | WS_BORDER | SS_CENTER | SS_NOPREFIX, b.Left,
                                b.Top, b.Width, b.Height, splash_, nullptr, instance_, nullptr);
    if (banner_) ::SendMessageW(banner_, WM_SETFONT, reinterpret_cast<WPARAM>(bannerFont_), FALSE);
  }
  ::ShowWindow(splash_, SW_SHOWNOACTIVATE);
  ::UpdateWindow(splash_);
}

void Win32Windows::PaintSplash(HDC dc) {
  if (!pictureBits_) return;
  ::StretchDIBits(dc, 0, 0, pictureSize_.cx, pictureSize_.cy, 0, 0, pictureSize_.cx,
                  pictureSize_.cy, pictureBits_, pictureInfo_, DIB_RGB_COLORS, SRCCOPY);
}

LRESULT CALLBACK Win32Windows::SplashProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Win32Windows* self = Self(hwnd);
  switch (msg) {
    case WM_NCCREATE:
      StoreSelf(hwnd, lParam);
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd, &ps);
      if (self) self->PaintSplash(dc);
      ::EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
      ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_WINDOW));
    }
    default:
      break;
  }
  return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

// ---------------------------------------------------------- message boxes

// Every message box of the program comes here, and is shown on the window
// thread while the run waits for its answer.
int32_t Win32Windows::MessageBox(const std::string& text, const std::string& caption,
                                 uint32_t flags) {
  const std::wstring title =
      caption.empty() ? FromUtf8(design_.ProgramTitle) : FromAnsi(caption);
  const std::wstring body = FromAnsi(text);
  int32_t answer = 0;
  Call([&] {
    // Modal to the whole program, as a message box of the program should
    // be: its windows (and their exit buttons) stay disabled while it is up.
    answer = ::MessageBoxW(nullptr, body.c_str(), title.c_str(), flags | MB_TASKMODAL);
  });
  return answer;
}

}  // namespace ordovan
