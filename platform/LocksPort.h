// The locks port: the machine-wide marks and locks (named mutexes) that
// keep runs of this program, and products that share files, apart.
#pragma once

#include <cstdint>
#include <string>

namespace ordovan {

// Acquired: the lock was free (or already ours). AcquiredAfterWait: another
// process held it, or died holding it. TimedOut: still held when the wait
// ran out; a name taken by an object this process may not open (a deny-all
// DACL, an object of another kind) is held too, never "no lock". Failed:
// the system has no such object for this process at all.
enum class LockResult { Acquired, AcquiredAfterWait, TimedOut, Failed };
constexpr uint32_t kWaitForever = 0xFFFFFFFFu;  // INFINITE

class LocksPort {
 public:
  virtual ~LocksPort() = default;
  // Takes this process's instance mark (one per program file name), held
  // until ReleaseInstanceMark or the process's end. False when another
  // running process of this program has it already.
  virtual bool TakeInstanceMark() = 0;
  // Gives up this process's claim of being the running instance, so that
  // an instance it starts and waits for passes the instance test.
  virtual void ReleaseInstanceMark() = 0;

  // The machine-wide lock of one installation (a named mutex), held by
  // this process until ReleaseRepairLock or its end. The name is used as
  // given (the logic adds "Global\" where the system knows it). A holder
  // that died leaves the lock free: AcquiredAfterWait, since it may have
  // changed what it was repairing. While waiting, the windows of this
  // thread keep getting their messages.
  //
  // Where the system offers it (Vista and later, a token with the
  // Administrators group), the lock lives in a private namespace whose
  // boundary names Administrators, so no one without administrator rights
  // can make or hold it first; elsewhere it is the global name itself.
  virtual LockResult AcquireRepairLock(const std::string& name, uint32_t timeoutMs) = 0;
  virtual void ReleaseRepairLock() = 0;

  // ---- what several runs and several products share on one machine
  // A run's mark (a named mutex, machine-wide by its name like the repair
  // lock), held until the process ends: the system lets it go when the
  // process dies. ClaimRunMark is false when the name already exists (the
  // mark of another live run) or cannot be made; RunMarkAlive tells whether
  // a live process holds the mark (true also when it exists but may not be
  // opened).
  virtual bool ClaimRunMark(const std::string& name) = 0;
  virtual bool RunMarkAlive(const std::string& name) = 0;
  // The lock over the lists that several products write (a named mutex,
  // made so that every user may take it): held for one read-change-write,
  // never while a window waits. Waits at most timeoutMs; nests.
  virtual LockResult AcquireSharedListsLock(const std::string& name, uint32_t timeoutMs) = 0;
  virtual void ReleaseSharedListsLock() = 0;
};

}  // namespace ordovan
