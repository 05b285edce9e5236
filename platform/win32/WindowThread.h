// The thread that owns the program's windows. It does nothing but process
// their messages and carry out what the run asks of them, in the order
// asked: the run's thread never waits for the window system during its
// work, and the windows answer within a few milliseconds whatever the run
// does. Calls that only change what the windows show are posted; calls
// that need an answer or must be seen before the run goes on wait for it.
#pragma once

#include "platform/win32/WinHeaders.h"

#include <deque>
#include <functional>

namespace ordovan {

class WindowThread {
 public:
  // takesMessage sees each message of the windows first and says whether
  // it dealt with it (dropped it, or gave it to a dialog); atEnd runs on
  // the window thread when its loop ends, while the run still waits.
  WindowThread(std::function<bool(MSG&)> takesMessage, std::function<void()> atEnd);
  ~WindowThread();
  WindowThread(const WindowThread&) = delete;
  WindowThread& operator=(const WindowThread&) = delete;

  // Queued for the window thread, carried out in the order given.
  void Post(std::function<void()> task);
  // Carried out on the window thread; returns when done.
  void Call(const std::function<void()>& task);
  // Returns once everything queued before is carried out.
  void Drain() { Call([] {}); }
  // Carries out what is still queued, runs atEnd and ends the thread.
  void Close();

  // A thread of its own paints the windows; without one (it could not be
  // started) they are the run's.
  bool Running() const { return thread_ != nullptr; }
  HANDLE Thread() const { return thread_; }
  // True once the thread was asked for (its events exist).
  bool Prepared() const { return wake_ != nullptr; }

 private:
  bool Start();
  static DWORD WINAPI Main(void* self);
  void Loop();
  bool RunQueuedTasks();

  std::function<bool(MSG&)> takesMessage_;
  std::function<void()> atEnd_;
  HANDLE thread_ = nullptr;
  DWORD threadId_ = 0;
  HANDLE wake_ = nullptr;  // a task was queued
  HANDLE done_ = nullptr;  // a waited-for task is done
  HANDLE room_ = nullptr;  // the queue has room again
  CRITICAL_SECTION lock_;
  std::deque<std::function<void()>> tasks_;
  bool waitingForRoom_ = false;
  bool stopping_ = false;  // the window thread's own
};

// Runs the messages sent to this thread's windows (another program's
// broadcast, say) while it waits for an object (or for orEnd, when given),
// so that waiting on the window thread never makes anyone wait on this one;
// posted messages stay queued, so nothing of the run is entered meanwhile.
void WaitAnsweringSent(HANDLE object, HANDLE orEnd = nullptr);

}  // namespace ordovan
