#include "platform/win32/Win32Windows.h"

#include "platform/win32/MessageBoxes.h"
#include "platform/win32/Win32ProgressControl.h"

namespace ordovan {

namespace {

// List items handed over in one task when a window is made late.
constexpr size_t kItemsPerTask = 256;

bool IsRestartControl(Control c) {
  return c == Control::RestartFrame || c == Control::RestartMessage ||
         c == Control::RestartExitButton;
}

}  // namespace

Win32Windows::Win32Windows(HINSTANCE instance)
    : kit_(instance),
      check_(kit_),
      restart_(kit_),
      splash_(kit_),
      thread_([this](MSG& msg) { return check_.TakesMessage(msg); },
              [this] { DestroyWindows(); }) {
  // The window system is set up on the window thread from the start, while
  // the run reads its switches and files: under Wine the first window call
  // of a process, and of each thread, is the costly part of the start.
  kitLoaded_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  thread_.Post([this] { LoadKit(); });
}

Win32Windows::~Win32Windows() {
  Close();
  if (kitLoaded_) ::CloseHandle(kitLoaded_);
}

void Win32Windows::Close() { thread_.Close(); }

void Win32Windows::LoadKit() {
  kit_.Load();
  Win32CheckWindow::Register(kit_);
  Win32RestartWindow::Register(kit_);
  Win32SplashWindow::Register(kit_);
  Win32ProgressControl::Register(kit_);
  screenWidth_ = ::GetSystemMetrics(SM_CXSCREEN);
  screenHeight_ = ::GetSystemMetrics(SM_CYSCREEN);
  if (kitLoaded_) ::SetEvent(kitLoaded_);
}

void Win32Windows::WaitForKit() {
  if (kitLoaded_) {
    WaitAnsweringSent(kitLoaded_, thread_.Thread());
  } else {
    thread_.Drain();  // no event: everything queued before is done
  }
}

void Win32Windows::Settle() {
  if (!splashPending_) return;
  splashPending_ = false;
  thread_.Drain();
}

void Win32Windows::DestroyWindows() {
  restart_.Destroy();
  check_.Destroy();
  splash_.Destroy();
  // Messages another program sent to a window just before it went are
  // answered now, not left to the thread's end.
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

void Win32Windows::RunMessageLoop() {
  // The windows' messages run on their own thread; this one waits for the
  // exit button and carries out what it does.
  if (!thread_.Prepared() || !check_.ExitPressed()) return;
  for (;;) {
    HANDLE waits[2] = {check_.ExitPressed(), thread_.Thread()};
    const DWORD count = thread_.Running() ? 2 : 1;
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

// ------------------------------------------------------------ routing

bool Win32Windows::Requested(Control control) const {
  return IsRestartControl(control) ? restartRequested_ : checkRequested_;
}

ControlWindow& Win32Windows::WindowOf(Control control) {
  if (IsRestartControl(control)) return restart_;
  return check_;
}

void Win32Windows::SetControl(Control control, const std::function<void()>& keep,
                              std::function<void()> apply) {
  if (Requested(control)) {
    thread_.Post(std::move(apply));
  } else if (!IsRestartControl(control)) {
    keep();
  }
}

void Win32Windows::PlaceControl(Control control, const TwipsRect& rect) {
  SetControl(
      control, [&] { pending_.places[control] = rect; },
      [this, control, rect] { WindowOf(control).Place(control, rect); });
}

void Win32Windows::ShowControl(Control control, bool visible) {
  SetControl(
      control, [&] { pending_.shown[control] = visible; },
      [this, control, visible] { WindowOf(control).Show(control, visible); });
}

void Win32Windows::EnableControl(Control control, bool enabled) {
  SetControl(
      control, [&] { pending_.enabled[control] = enabled; },
      [this, control, enabled] { WindowOf(control).Enable(control, enabled); });
}

// What changed in a window is painted by the window thread at its next
// look at its messages, a few milliseconds later: each change to a list or
// to the progress control marks what it changed, and changes that come
// quicker than that are painted once. A repaint asked for by the run has
// nothing left to do then. Only windows of the run's own thread (no window
// thread could be started) are painted at once, as nothing else paints
// them during the run.
void Win32Windows::RepaintControl(Control control) {
  if (thread_.Running() || !Requested(control)) return;
  if (HWND h = WindowOf(control).Handle(control))
    ::RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
}

void Win32Windows::RepaintCheckWindow() {
  if (thread_.Running() || !check_.Window()) return;
  ::RedrawWindow(check_.Window(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// ------------------------------------------------------------ check window

// Each window is made when it is first to be seen, as making the two of
// them costs a quick check that shows neither a good part of its time.
// What the run set on the check window before goes in right after it.
void Win32Windows::RequestCheckWindow() {
  if (checkRequested_) return;
  checkRequested_ = true;
  CheckState state = std::move(pending_);
  pending_ = CheckState{};
  thread_.Post([this, caption = std::move(state.caption), places = std::move(state.places),
                shown = std::move(state.shown), enabled = std::move(state.enabled)] {
    check_.Make();
    if (!check_.Window()) return;
    if (caption) check_.SetCaption(*caption);
    for (const auto& [control, place] : places) check_.Place(control, place);
    for (const auto& [control, visible] : shown) check_.Show(control, visible);
    for (const auto& [control, on] : enabled) check_.Enable(control, on);
  });
  // The items in parts, so that a long list keeps the window answering.
  for (const auto& [list, items] : state.items) {
    size_t from = 0, at = 0, count = 0;
    while (at < items.size()) {
      at = items.find('\0', at) + 1;
      if (++count == kItemsPerTask || at >= items.size()) {
        thread_.Post([this, list = list, part = items.substr(from, at - from)] {
          check_.AddItems(list, part);
        });
        from = at;
        count = 0;
      }
    }
  }
  if (state.progress)
    thread_.Post([this, paint = *state.progress] { check_.Progress().SetFirst(paint); });
}

void Win32Windows::SetCheckCaption(const std::string& caption) {
  if (!checkRequested_) {
    pending_.caption = caption;
    return;
  }
  thread_.Post([this, caption] { check_.SetCaption(caption); });
}

void Win32Windows::AddListItem(Control list, const std::string& text) {
  // Each item ended by a zero; kept as one block of text per list until the
  // window is made, as small as the list box would keep them.
  std::string item = text.substr(0, text.find('\0'));
  item += '\0';
  if (!checkRequested_) {
    pending_.items[list] += item;
    return;
  }
  thread_.Post([this, list, item = std::move(item)] { check_.AddItems(list, item); });
}

// Waits until the window shows, so that nothing the run does next comes
// before it.
void Win32Windows::ShowCheckWindow() {
  RequestCheckWindow();
  thread_.Call([this] { check_.ShowNow(); });
}

void Win32Windows::PaintProgress(const ProgressPaint& paint) {
  if (!checkRequested_) {
    pending_.progress = paint;  // shown when the window is made
    return;
  }
  thread_.Post([this, paint] { check_.Progress().Show(paint); });
}

// ---------------------------------------------------------- restart window

void Win32Windows::RequestRestartWindow() {
  if (restartRequested_) return;
  // The restart window measures its button by the check window's.
  RequestCheckWindow();
  restartRequested_ = true;
  thread_.Post([this, text = restartText_] {
    restart_.Make();
    restart_.SetText(text);
  });
}

void Win32Windows::SetRestartText(const std::string& text) {
  restartText_ = text;
  if (restartRequested_) thread_.Post([this, text] { restart_.SetText(text); });
}

void Win32Windows::ShowRestartWindowModal() {
  RequestRestartWindow();
  bool pressed = false;
  thread_.Call([this, &pressed] { pressed = restart_.RunModal(check_.Window()); });
  // Its button ends the program, here on the run's thread.
  if (pressed && onRestartExit_) onRestartExit_();
}

// ------------------------------------------------------------------ splash

int32_t Win32Windows::ScreenWidth() {
  WaitForKit();
  return screenWidth_;
}

int32_t Win32Windows::ScreenHeight() {
  WaitForKit();
  return screenHeight_;
}

int32_t Win32Windows::ScreenTwipsX() {
  WaitForKit();
  return kit_.twipsX;
}

int32_t Win32Windows::ScreenTwipsY() {
  WaitForKit();
  return kit_.twipsY;
}

// The picture is a resource of the program, found and measured on the
// run's own thread: no window call, so no wait for the window thread, which
// draws it later (the queue hands the picture over with the task that
// shows it).
std::optional<PixelRect> Win32Windows::SplashPictureSize() { return splash_.PictureSize(); }

// Posted: the run goes on with its files while the window thread makes and
// paints the splash. Whatever the user sees next comes after it: the other
// windows and the boxes through the same queue, another program's start
// through Settle.
void Win32Windows::ShowSplash(const SplashPlacement& placement) {
  splashPending_ = true;
  thread_.Post([this, placement] { splash_.Show(placement); });
}

// ---------------------------------------------------------- message boxes

// Every message box of the program comes here.
int32_t Win32Windows::MessageBox(const std::string& text, const std::string& caption,
                                 uint32_t flags) {
  const std::wstring title =
      caption.empty() ? FromUtf8(kit_.design.ProgramTitle) : FromAnsi(caption);
  return ShowMessageBox(thread_, FromAnsi(text), title, flags);
}

}  // namespace ordovan
