// The security port of the in-memory machine: the process's token, who
// may change a path, and holds against change. The other parts ask it
// whether the token's rights refuse a write.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/SecurityPort.h"
#include "sim/MachineCore.h"

namespace ordovan::sim {

class FakeSecurity : protected MachinePart, public SecurityPort {
 public:
  explicit FakeSecurity(FakeMachine& machine) : MachinePart(machine) {}

  // A standard user: on the NT family, writes below the admin folders, to
  // HKEY_LOCAL_MACHINE, delayed moves and server registrations are denied.
  // On Windows 95, 98 and Me everyone may write everywhere.
  bool standardUser = false;
  std::vector<std::string> adminFolders = {"C:\\WINDOWS", "C:\\Program Files",
                                           "C:\\Documents and Settings\\All Users"};
  // With limitedToken set, the machine behaves as for a standard user's
  // filtered token on Vista and later: writes where Users may not change
  // (see access), delayed moves, HKLM key creation and writes, and DLL/TLB
  // registration fail with access denied (5). Clearing limitedToken grants
  // the rights (the elevated instance).
  bool limitedToken = false;
  // What ProcessToken reports. Unset: None before Vista; Limited while
  // limitedToken is set; Standard for a standardUser; else Full.
  std::optional<TokenKind> tokenKind;
  // Who may change a file or folder, by its security: the nearest entry at
  // or above a path decides (upper-case paths, no trailing "\"). Paths below
  // adminOnlyFolders are AdminsOnly, every other path is Users' (as below
  // C:\ on Windows). OtherUser: one other user may change it (its owner),
  // not the one running.
  enum class Access { AdminsOnly, Users, OtherUser };
  std::map<std::string, Access> access;
  std::set<std::string> adminOnlyFolders;  // upper-case, with or without trailing "\"
  Access AccessOf(const std::string& path) const;
  // Folders held open against rename and delete (resolved, upper-case), and
  // every folder that was ever held.
  std::multiset<std::string> heldFolders;
  std::vector<std::string> folderHoldsTaken;
  bool folderHoldFails = false;

  // True when the token's rights refuse a write to this path: a standard
  // user's below the admin folders (NT family), a limited token's where
  // Users may not change.
  bool RightsRefuse(const std::string& path) const;
  // True when what only administrators may do (below HKEY_LOCAL_MACHINE,
  // a delayed move, a server's registration) is refused.
  bool LacksAdminRights() const;

  TokenKind ProcessToken() override;
  Changeable UserMayChange(const std::string& path) override;
  Changeable OthersMayChange(const std::string& path) override;
  std::unique_ptr<FileHold> HoldAgainstChange(const std::string& path) override;
  std::unique_ptr<FileHold> HoldFolder(const std::string& path) override;
};

}  // namespace ordovan::sim
