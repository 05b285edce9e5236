// The locks port of the in-memory machine: the instance mark, the repair
// lock, the runs' marks and the shared lists' lock, with what other
// processes do to them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/LocksPort.h"

namespace ordovan::sim {

class FakeLocks : public LocksPort {
 public:
  // ---- the instance mark
  bool otherInstance = false;  // another instance holds it
  bool instanceMarkHeld = false;  // by this process
  int32_t instanceMarkReleases = 0;

  // ---- the repair lock (a machine-wide named mutex).
  bool repairLockHeld = false;  // by this process
  // Another process holds it. The wait runs whileWaitingForLock (what the
  // holder does until it lets go, or dies), then the lock is this
  // process's, unless keptPastTimeout and the wait has an end.
  bool repairLockBusy = false;
  bool keptPastTimeout = false;
  bool repairLockFails = false;  // the system has no such object
  // The name is taken by an object this process may not open (made first
  // by another user with a DACL that refuses everyone): a wait for it runs
  // out as for a held lock.
  bool repairLockSquatted = false;
  std::function<void()> whileWaitingForLock;
  std::vector<std::pair<std::string, uint32_t>> lockRequests;  // name, timeout
  int32_t lockReleases = 0;

  // ---- several runs on one machine
  // The marks of other live runs (names as the logic gives them), and the
  // last one this machine's runs claimed. Each run on the machine is a
  // process of its own that has ended when the next one runs: its mark
  // counts as gone.
  std::set<std::string> otherRunMarks;
  std::optional<std::string> ownRunMark;
  // The lock over the shared lists: taken (depth), and every request.
  int32_t sharedListsDepth = 0;
  std::vector<std::string> sharedListsRequests;
  bool sharedListsBusy = false;  // another process keeps it past any wait

  bool TakeInstanceMark() override;
  void ReleaseInstanceMark() override;
  LockResult AcquireRepairLock(const std::string& name, uint32_t timeoutMs) override;
  void ReleaseRepairLock() override;
  bool ClaimRunMark(const std::string& name) override;
  bool RunMarkAlive(const std::string& name) override;
  LockResult AcquireSharedListsLock(const std::string& name, uint32_t timeoutMs) override;
  void ReleaseSharedListsLock() override;
};

}  // namespace ordovan::sim
