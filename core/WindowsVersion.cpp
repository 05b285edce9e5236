/*
 * Asks Windows for its version record through the machine port, and sorts a record into a family
 * by its platform id: 1 is the 9x family and 2 is NT.
 */
#include "core/WindowsVersion.h"

#include "core/Run.h"

namespace ordovan {

OsVersionRecord QueryWindowsVersion(Run& run) {
  OsVersionRecord version;
  if (!run.platform.machine.GetVersionExA(version)) return OsVersionRecord{};
  return version;
}

bool IsWin9x(const OsVersionRecord& version) { return version.PlatformId == 1; }

bool IsNT(const OsVersionRecord& version) { return version.PlatformId == 2; }

bool IsNT(Run& run) { return IsNT(QueryWindowsVersion(run)); }

}  // namespace ordovan
