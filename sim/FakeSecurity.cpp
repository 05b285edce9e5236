/*
 * Answers the security port for the in-memory machine: the token kind, whether its rights refuse a
 * write, who may change a path, and holds against change. AccessOf is the shared judgement that
 * RightsRefuse, UserMayChange and OthersMayChange build on. A hold marks its file InUse, or adds
 * its folder to heldFolders, until the hold is destroyed.
 */
#include "sim/FakeSecurity.h"

#include "sim/FakeMachine.h"

namespace ordovan::sim {

namespace {

// Holding a file open for reading only is what a loaded program does to
// it: read and copied from, not written, deleted or renamed.
// The hold keeps the file it opened, wherever a link on its path points later.
class FakeHold : public FileHold {
 public:
  FakeHold(FakeMachine& m, const std::string& path) : m_(m), path_(m.Resolved(path)) {
    // The earlier flag is kept so that ending this hold gives back what an outer hold on the same
    // file set.
    wasInUse_ = m_.File(path_)->InUse;
    m_.File(path_)->InUse = true;
  }
  ~FakeHold() override {
    if (FakeFile* f = m_.File(path_)) f->InUse = wasInUse_;
  }
  std::string HeldPath() override { return path_; }

 private:
  FakeMachine& m_;
  std::string path_;
  bool wasInUse_ = false;
};

class FakeFolderHold : public FileHold {
 public:
  FakeFolderHold(FakeMachine& m, const std::string& path) : m_(m), path_(m.Resolved(path)) {
    // One multiset entry per hold: two holds on one folder keep it held until both have ended.
    m_.heldFolders.insert(Upper(path_));
  }
  ~FakeFolderHold() override { m_.heldFolders.erase(m_.heldFolders.find(Upper(path_))); }
  std::string HeldPath() override { return path_; }

 private:
  FakeMachine& m_;
  std::string path_;
};

}  // namespace

bool FakeSecurity::RightsRefuse(const std::string& path) const {
  // A limited token is judged on any platform, before the NT check below, and OtherUser paths are
  // refused as well as AdminsOnly ones.
  if (limitedToken && AccessOf(path) != Access::Users) return true;
  if (!standardUser || !m_.Nt()) return false;
  const std::string p = Upper(m_.Full(path));
  for (const std::string& folder : adminFolders)
    if (AtOrBelow(p, Upper(m_.Full(folder)))) return true;
  return false;
}

bool FakeSecurity::LacksAdminRights() const { return (standardUser && m_.Nt()) || limitedToken; }

FakeSecurity::Access FakeSecurity::AccessOf(const std::string& path) const {
  const std::string p = Upper(m_.Full(path));
  auto covers = [&p](std::string f) {
    while (!f.empty() && f.back() == '\\') f.pop_back();
    return AtOrBelow(p, f);
  };
  // The longest matching entry wins, and with >= an access entry beats an admin-only folder of
  // equal length. Example: adminOnlyFolders {C:\PROD}, access {C:\PROD\DATA: Users}; for
  // C:\PROD\DATA\X.TXT the first loop finds AdminsOnly at length 7, the second Users at 12.
  size_t best = 0;
  Access found = Access::Users;
  for (const std::string& folder : adminOnlyFolders)
    if (covers(Upper(folder)) && folder.size() >= best) {
      best = folder.size();
      found = Access::AdminsOnly;
    }
  for (const auto& [entry, what] : access)
    if (covers(Upper(entry)) && entry.size() >= best) {
      best = entry.size();
      found = what;
    }
  return found;
}

TokenKind FakeSecurity::ProcessToken() {
  if (tokenKind) return *tokenKind;
  // There is no token to report before Vista or off the NT family, even with limitedToken set.
  if (!m_.Nt() || m_.Os().MajorVersion < 6) return TokenKind::None;
  if (limitedToken) return TokenKind::Limited;
  return standardUser ? TokenKind::Standard : TokenKind::Full;
}

Changeable FakeSecurity::UserMayChange(const std::string& path) {
  if (!m_.HasFile(path) && !m_.HasFolder(path)) return Changeable::Missing;
  // A token with all its rights may change anything (an administrator
  // takes what he does not own).
  if (!limitedToken) return Changeable::Yes;
  // A limited token may change only what Users may; OtherUser counts as No.
  return AccessOf(path) == Access::Users ? Changeable::Yes : Changeable::No;
}

Changeable FakeSecurity::OthersMayChange(const std::string& path) {
  if (!m_.HasFile(path) && !m_.HasFolder(path)) return Changeable::Missing;
  // Only AdminsOnly keeps others out; OtherUser paths count as open to them.
  return AccessOf(path) == Access::AdminsOnly ? Changeable::No : Changeable::Yes;
}

std::unique_ptr<FileHold> FakeSecurity::HoldAgainstChange(const std::string& path) {
  const FakeFile* f = m_.File(path);
  // Missing files and files Locked by another program cannot be held.
  if (!f || f->Locked) return nullptr;
  return std::make_unique<FakeHold>(m_, path);
}

std::unique_ptr<FileHold> FakeSecurity::HoldFolder(const std::string& path) {
  if (folderHoldFails || !m_.HasFolder(path)) return nullptr;
  folderHoldsTaken.push_back(m_.Resolved(path));
  return std::make_unique<FakeFolderHold>(m_, path);
}

}  // namespace ordovan::sim
