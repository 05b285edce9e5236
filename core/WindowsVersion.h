// Which Windows runs the program: the version record and the two families.
#pragma once

#include "platform/Ports.h"

namespace ordovan {

class Run;

// The version record of the running Windows, asked afresh at every call;
// a record of -1 values when Windows does not answer.
OsVersionRecord QueryWindowsVersion(Run& run);

// The two families, from the platform id of the version record: Windows 95,
// 98 and Me (1), and the NT family (2). Win32s (0) and a failed query are
// neither.
bool IsWin9x(const OsVersionRecord& version);
bool IsNT(const OsVersionRecord& version);
// The NT family test for the running Windows, asked afresh.
bool IsNT(Run& run);

}  // namespace ordovan
