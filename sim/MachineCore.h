// What every part of the in-memory machine shares: the Windows version it
// plays, the fault injection, and the way a path is resolved (the current
// folder, the links on the way).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/MachinePort.h"

namespace ordovan::sim {

// The error of a call that the fault injection makes fail
// (ERROR_GEN_FAILURE): none of the errors the logic tells apart.
constexpr uint32_t kErrorInjected = 31;

// What a process killed at a port call throws (see MachineCore::killAt).
struct ProcessKilled {
  int64_t call;
};

class FakeMachine;

// A part of the in-memory machine: one port (or a few close ones) with
// its knobs and records. It reaches the machine it belongs to for what
// the other parts hold (a file's rights, the registry a delayed move
// writes).
class MachinePart {
 protected:
  explicit MachinePart(FakeMachine& machine) : m_(machine) {}
  // A part belongs to its machine for good: a machine made a copy of
  // another (m = FakeMachine()) keeps its own parts.
  MachinePart(const MachinePart&) = delete;
  MachinePart& operator=(const MachinePart&) { return *this; }
  FakeMachine& m_;
};

class MachineCore {
 public:
  // ---- the Windows version
  void SetOs(int32_t platformId, int32_t major, int32_t minor, const std::string& csd = "");
  void SetVersionQueryFails() { versionFails_ = true; }
  const OsVersionRecord& Os() const { return os_; }
  bool VersionQueryFails() const { return versionFails_; }
  // The NT family (NT 3.51 to the newest): rights, MoveFileEx.
  bool Nt() const { return os_.PlatformId == 2; }

  // ---- fault injection: the k-th failable port call (1-based) fails.
  int64_t failAt = -1;
  int64_t calls = 0;
  // The process is killed at the k-th failable call: it throws
  // ProcessKilled, and a copy killed there leaves the first half of its
  // target behind, as a copy killed mid-way does.
  int64_t killAt = -1;
  // True when this failable call is the one chosen to fail.
  bool Fails();

  // ---- paths
  std::string currentFolder = "C:\\";
  // Junctions and symbolic links to folders: the link's path (as written,
  // no trailing "\") -> the folder it points to. Every path through a link
  // leads to its target; the directory search shows the link itself as a
  // folder with kAttrReparsePoint. Re-pointing one is changing its target.
  std::map<std::string, std::string> links;
  // The path as Windows resolves it: every link on it replaced by its target.
  std::string Resolved(const std::string& path) const { return Full(path); }
  // The full path, "." and ".." folded and every link followed.
  std::string Full(const std::string& path) const;
  // The full path with "." and ".." folded, its links not yet followed.
  std::string Normalized(const std::string& path) const;
  std::string FollowLinks(const std::string& full) const;

 private:
  OsVersionRecord os_;
  bool versionFails_ = false;
};

// Folder part of a full path ("C:\A\B.TXT" -> "C:\A"; "C:\A" -> "C:").
std::string ParentOf(const std::string& full);
// The last name of a path.
std::string NameOf(const std::string& full);
// True when the upper-case path is the upper-case folder or lies below it.
bool AtOrBelow(const std::string& path, const std::string& folder);

}  // namespace ordovan::sim
