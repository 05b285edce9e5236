/*
 * Keeps one run's repair-lock state across passes. The name is read at most once while it is
 * non-empty, and the first pass takes the lock. Release lets the lock go and marks it, so the next
 * pass answers Redo. A timeout or a missing lock object is remembered for the rest of the run.
 */
#include "core/RepairLock.h"

namespace ordovan {

const std::string& RepairLock::Name(const NameReader& read) {
  // A reader that returns "" leaves nothing cached, so it is asked again at the next need.
  if (name_.empty()) name_ = read();
  return name_;
}

RepairLock::Passage RepairLock::Open(const NameReader& readName) {
  Passage passage;
  if (timedOut_) {
    passage.gate = WriteGate::Stop;
    return passage;
  }
  // Once held or found unavailable, a pass answers Go without calling the lock again.
  if (held_ || unavailable_) return passage;
  const std::string& name = Name(readName);
  switch (locks_.AcquireRepairLock(name, waitMs_)) {
    case LockResult::Acquired:
      held_ = true;
      // Whoever held it while this run let it go may have done this work.
      passage.gate = letGo_ ? WriteGate::Redo : WriteGate::Go;
      letGo_ = false;
      return passage;
    case LockResult::AcquiredAfterWait:
      held_ = true;
      letGo_ = false;
      passage.gate = WriteGate::Redo;
      return passage;
    case LockResult::TimedOut:
      timedOut_ = true;
      passage.timedOutNow = true;
      passage.gate = WriteGate::Stop;
      return passage;
    case LockResult::Failed:
      break;
  }
  unavailable_ = true;
  passage.noLock = true;
  return passage;
}

void RepairLock::Release() {
  if (!held_) return;
  locks_.ReleaseRepairLock();
  held_ = false;
  letGo_ = true;
}

}  // namespace ordovan
