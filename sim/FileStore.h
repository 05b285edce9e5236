// The in-memory machine's files and folders, and the rules that refuse
// writes to them.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/FilesPort.h"
#include "sim/MachineCore.h"

namespace ordovan::sim {

struct FakeFile {
  std::string Content;
  uint32_t Attributes = kAttrArchive;
  LocalTime LastWrite{2026, 1, 2, 3, 4, 5, 0};
  // Loaded by a running program: found, read and copied from, but not
  // deleted, overwritten or appended to.
  bool InUse = false;
  // Held open without sharing by another program: not even read.
  bool Locked = false;
  std::string VersionResource;  // empty: the file has none
  // The full path as it was made, with its letters as given.
  std::string Path;
};

// A rule that refuses writes at a folder, with the error the refused call
// gets. kErrorDiskFull stands for a full disk: it refuses new data only
// (a copy, a write, an appended line), not names made, renamed or deleted.
struct WriteRule {
  std::string Folder;  // upper-case full path
  uint32_t Error = kErrorAccessDenied;
  // Only what lies directly in the folder (a folder that refuses new
  // files); else the folder and everything below it.
  bool DirectlyIn = false;
};

class FileStore : protected MachinePart {
 public:
  explicit FileStore(FakeMachine& machine) : MachinePart(machine) {}

  // Files and folders; parent folders are created as needed.
  void AddFolder(const std::string& path);
  FakeFile& AddFile(const std::string& path, const std::string& content = "");
  void AddVersionedFile(const std::string& path, uint16_t major, uint16_t minor, uint16_t build,
                        uint16_t revision, const std::string& content = "");
  bool HasFile(const std::string& path) const;
  bool HasFolder(const std::string& path) const;
  FakeFile* File(const std::string& path);
  const FakeFile* File(const std::string& path) const;
  std::string Content(const std::string& path) const;
  // Folder names and file names directly below a folder.
  std::vector<std::string> List(const std::string& folder) const;

  // Where the files live (upper-case full path -> file); public for tests
  // that need to look at everything.
  std::map<std::string, FakeFile> files;
  std::map<std::string, std::string> folders;  // upper-case -> as created

  // ---- the writes this machine refuses, besides the token's rights
  std::vector<WriteRule> writeRules;
  // Every write at the folder or below it fails with this error.
  void RefuseWritesBelow(const std::string& folder, uint32_t error);
  // The folder makes no new file: nothing is copied, written or renamed
  // into it (access denied); its subfolders are not concerned.
  void RefuseNewFilesIn(const std::string& folder);
  // The one answer to "may this path be written": 0, or the error the
  // write gets. The token's rights first (access denied), then the rules;
  // a full disk counts only where data is written.
  uint32_t WriteRefusal(const std::string& path, bool newData = false) const;
  // True when new data at this path meets a full disk.
  bool DiskFull(const std::string& path) const;

 protected:
  // Takes a file's record to another path (a copy or a rename).
  void Place(const std::string& target, FakeFile file);
};

}  // namespace ordovan::sim
