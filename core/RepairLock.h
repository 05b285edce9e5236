// The repair lock of one installation, as one run holds it: every write of
// the run passes its gate, so that two runs on one installation never
// repair it at the same time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/LocksPort.h"

namespace ordovan {

// How long a run waits for another run's repair of the same installation.
// No run holds the lock while a window waits for a person, so a wait this
// long means the other run is stuck.
inline constexpr uint32_t kRepairLockWaitMs = 10u * 60u * 1000u;

// What a write may do. Go: write. Redo: another run held the lock (or died
// holding it), or this run let it go since it last wrote, and the other
// may have done this very work: decide again, then pass the gate again.
// Stop: the wait ran out, now or before: write nothing.
enum class WriteGate { Go, Redo, Stop };

class RepairLock {
 public:
  explicit RepairLock(LocksPort& locks) : locks_(locks) {}
  RepairLock(const RepairLock&) = delete;
  RepairLock& operator=(const RepairLock&) = delete;

  // The name is read by the caller's reader once, at the first need: a
  // check that writes nothing never reads it.
  using NameReader = std::function<std::string()>;
  const std::string& Name(const NameReader& read);

  // One pass through the gate: the first takes the lock, which the run
  // then holds until Release or its end, so a check that needs nothing
  // never waits. timedOutNow: this pass's wait ran out (the run says so,
  // once). noLock: the system has no such object for this process (the
  // run writes as before, without it).
  struct Passage {
    WriteGate gate = WriteGate::Go;
    bool timedOutNow = false;
    bool noLock = false;
  };
  Passage Open(const NameReader& readName);

  // Lets the lock go before anything that waits for a person or for
  // another instance of this program (a message box, the restart window,
  // the check window's wait at the end, the elevated instance, which needs
  // the lock); the next pass takes it again and answers Redo.
  void Release();

  uint32_t WaitLimitMs() const { return waitMs_; }
  void SetWaitLimit(uint32_t ms) { waitMs_ = ms; }

  bool Held() const { return held_; }
  bool Unavailable() const { return unavailable_; }
  bool LetGo() const { return letGo_; }
  // The wait for another run's repair ran out: this run writes nothing
  // more and ends as a run that reported an error.
  bool TimedOut() const { return timedOut_; }

 private:
  LocksPort& locks_;
  std::string name_;
  uint32_t waitMs_ = kRepairLockWaitMs;
  bool held_ = false;
  bool unavailable_ = false;
  bool letGo_ = false;
  bool timedOut_ = false;
};

}  // namespace ordovan
