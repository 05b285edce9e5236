/*
 * Stands in for the machine's locks with plain flags. Each acquire checks, in a fixed order, what
 * the test says other processes are doing, then records the request and its outcome.
 */
#include "sim/FakeLocks.h"

namespace ordovan::sim {

bool FakeLocks::TakeInstanceMark() {
  if (otherInstance) return false;
  instanceMarkHeld = true;
  return true;
}

void FakeLocks::ReleaseInstanceMark() {
  ++instanceMarkReleases;
  instanceMarkHeld = false;
}

// The order matters: a lock already held is granted again without a count, and failure and
// squatting win over a busy holder.
LockResult FakeLocks::AcquireRepairLock(const std::string& name, uint32_t timeoutMs) {
  lockRequests.emplace_back(name, timeoutMs);
  if (repairLockHeld) return LockResult::Acquired;
  if (repairLockFails) return LockResult::Failed;
  if (repairLockSquatted) return LockResult::TimedOut;
  if (!repairLockBusy) {
    repairLockHeld = true;
    return LockResult::Acquired;
  }
  // The lock stays busy here, so a later wait with kWaitForever still gets it.
  if (keptPastTimeout && timeoutMs != kWaitForever) return LockResult::TimedOut;
  repairLockBusy = false;
  if (whileWaitingForLock) {
    // The hook is moved out and cleared before it runs, so it runs only once, even if it asks for
    // the lock again.
    std::function<void()> holder = std::move(whileWaitingForLock);
    whileWaitingForLock = nullptr;
    holder();
  }
  repairLockHeld = true;
  return LockResult::AcquiredAfterWait;
}

void FakeLocks::ReleaseRepairLock() {
  // Only the release of a held lock is counted.
  if (repairLockHeld) ++lockReleases;
  repairLockHeld = false;
}

bool FakeLocks::ClaimRunMark(const std::string& name) {
  if (otherRunMarks.count(name)) return false;
  ownRunMark = name;
  return true;
}

bool FakeLocks::RunMarkAlive(const std::string& name) { return otherRunMarks.count(name) > 0; }

// The timeout is ignored. A busy lock times out at once and leaves the depth unchanged.
LockResult FakeLocks::AcquireSharedListsLock(const std::string& name, uint32_t) {
  sharedListsRequests.push_back(name);
  if (sharedListsBusy) return LockResult::TimedOut;
  ++sharedListsDepth;
  return LockResult::Acquired;
}

void FakeLocks::ReleaseSharedListsLock() {
  if (sharedListsDepth > 0) --sharedListsDepth;
}

}  // namespace ordovan::sim
