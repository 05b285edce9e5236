// The security port: the process's token, who may change a file, and
// holding files and folders against change.
#pragma once

#include <memory>
#include <string>

namespace ordovan {

// The kinds of process token on Windows Vista and later: a standard
// account's, an administrator's filtered one (before the elevation prompt),
// an elevated one, and a full one that was never filtered (User Account
// Control off, the built-in Administrator, SYSTEM).
enum class TokenKind { None, Standard, Limited, Elevated, Full };

enum class Changeable { No, Yes, Missing };

// A file or folder held open against change; dropping it closes it.
class FileHold {
 public:
  virtual ~FileHold() = default;
  // The path of what the handle holds, as the system resolves it: every
  // junction, symbolic link, mount point, SUBST drive and short name
  // replaced by what it stands for (GetFinalPathNameByHandleA, without
  // its "\\?\"). Empty when the system cannot tell (before Vista).
  virtual std::string HeldPath() = 0;
};

class SecurityPort {
 public:
  virtual ~SecurityPort() = default;
  // What the process's token is (Windows Vista and later); None before
  // Vista and on Windows 9x, where the question does not exist.
  virtual TokenKind ProcessToken() = 0;

  // Who may change a file or a folder. "Change" means any of the rights
  // that alter it or what it holds: write data (a folder: add a file),
  // append data (add a subfolder), write attributes, delete, change the
  // permissions or the owner, and for a folder delete a child.
  //
  // UserMayChange asks the system's access check for this process's own
  // token. OthersMayChange reads the file's security alone, for no one's
  // token: No only when the owner is Administrators, SYSTEM or
  // TrustedInstaller and no one else is granted a right that changes it.
  // Both answer Yes when they cannot tell, and Missing when the path does
  // not exist.
  virtual Changeable UserMayChange(const std::string& path) = 0;
  virtual Changeable OthersMayChange(const std::string& path) = 0;
  // Opens the file for reading and keeps it open until the hold is
  // dropped, sharing it for reading only: meanwhile no one can write,
  // delete or rename it. Null when it cannot be opened so.
  virtual std::unique_ptr<FileHold> HoldAgainstChange(const std::string& path) = 0;
  // Opens a folder (a junction or link on its path is followed, and
  // HeldPath tells where it led) and keeps it open until the hold is dropped, sharing it
  // for reading and writing but not for deleting: meanwhile no one can
  // rename or delete it, nor any folder above it. Null when it cannot be
  // opened so.
  virtual std::unique_ptr<FileHold> HoldFolder(const std::string& path) = 0;
};

}  // namespace ordovan
