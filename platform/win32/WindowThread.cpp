#include "platform/win32/WindowThread.h"

#include "platform/win32/Win32Trace.h"

namespace ordovan {

namespace {

// The window thread carries out queued tasks for at most this long before
// it looks at its messages again, so that they never wait much longer.
constexpr DWORD kTaskSliceMs = 10;
// The run waits when this many tasks are queued: what the windows show
// never lags far behind the run, and the queue stays small.
constexpr size_t kMaxQueued = 1024;
// How long the end waits for the window thread to finish.
constexpr DWORD kCloseWaitMs = 5000;

HANDLE MakeEvent() {
  HANDLE h = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!h) TraceFailure("CreateEventW", "window thread");
  return h;
}

}  // namespace

void WaitAnsweringSent(HANDLE object, HANDLE orEnd) {
  const HANDLE objects[2] = {object, orEnd};
  const DWORD count = orEnd ? 2 : 1;
  for (;;) {
    const DWORD r = ::MsgWaitForMultipleObjects(count, objects, FALSE, INFINITE, QS_SENDMESSAGE);
    if (r != WAIT_OBJECT_0 + count) {
      if (r == WAIT_FAILED) TraceFailure("MsgWaitForMultipleObjects");
      return;
    }
    MSG msg;
    ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  }
}

WindowThread::WindowThread(std::function<bool(MSG&)> takesMessage, std::function<void()> atEnd)
    : takesMessage_(std::move(takesMessage)), atEnd_(std::move(atEnd)) {
  ::InitializeCriticalSection(&lock_);
}

WindowThread::~WindowThread() {
  Close();
  for (HANDLE h : {wake_, done_, room_})
    if (h) ::CloseHandle(h);
  ::DeleteCriticalSection(&lock_);
}

bool WindowThread::Start() {
  if (thread_) return true;
  if (!wake_) {
    wake_ = MakeEvent();
    done_ = MakeEvent();
    room_ = MakeEvent();
    if (!wake_ || !done_ || !room_) return false;
  }
  thread_ = ::CreateThread(nullptr, 0, &WindowThread::Main, this, 0, &threadId_);
  if (!thread_) TraceFailure("CreateThread", "window thread; the windows stay on the run's thread");
  return thread_ != nullptr;
}

void WindowThread::Post(std::function<void()> task) {
  // Without a window thread (it could not be started) the windows are the
  // run's own, as they are on the window thread itself.
  if (::GetCurrentThreadId() == threadId_ || !Start()) {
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

void WindowThread::Call(const std::function<void()>& task) {
  if (::GetCurrentThreadId() == threadId_ || !Start()) {
    task();
    return;
  }
  Post([this, &task] {
    task();
    ::SetEvent(done_);
  });
  // A window thread that has ended (another program posted it WM_QUIT)
  // carries out nothing more: no wait for it.
  WaitAnsweringSent(done_, thread_);
}

void WindowThread::Close() {
  if (!thread_) return;
  if (::GetCurrentThreadId() != threadId_) {
    Post([this] { stopping_ = true; });
    if (::WaitForSingleObject(thread_, kCloseWaitMs) != WAIT_OBJECT_0)
      TraceFailure("WaitForSingleObject", "window thread's end");
  }
  ::CloseHandle(thread_);
  thread_ = nullptr;
}

DWORD WINAPI WindowThread::Main(void* param) {
  auto* self = static_cast<WindowThread*>(param);
  self->Loop();
  self->atEnd_();
  return 0;
}

// Messages first, then a slice of the queued tasks, then a wait for either.
void WindowThread::Loop() {
  for (;;) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return;
      if (takesMessage_(msg)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    const bool more = RunQueuedTasks();
    if (stopping_) return;
    if (!more) ::MsgWaitForMultipleObjects(1, &wake_, FALSE, INFINITE, QS_ALLINPUT);
  }
}

// True when tasks are left after the slice.
bool WindowThread::RunQueuedTasks() {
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

}  // namespace ordovan
