// The program folder under check, on this system's disk, and the simulated
// Windows machine that holds it for the program's own routines.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lint/Machine.h"
#include "startup/Session.h"
#include "sim/FakeMachine.h"

namespace ordovan::lint {

// One entry of a folder listing: lengths come from the listing, so a file
// is opened only when its bytes are needed.
struct FolderEntry {
  std::filesystem::path Path;
  std::string Name;  // as on this system's disk (UTF-8)
  bool IsFolder = false;
  bool IsFile = false;
  uint64_t Size = 0;
};

// The real folder. Names are looked up as Windows finds them: without
// regard to case in code page 1250, the last part without its trailing
// blanks and dots; names from the product's files are code page 1250.
// Each folder is listed once.
class ProductFolder {
 public:
  explicit ProductFolder(std::filesystem::path root) : root_(std::move(root)) {}
  const std::filesystem::path& Root() const { return root_; }
  // The entry (file or folder) at a relative Windows path ("INSTALL\X.DLL",
  // ".." allowed).
  std::optional<std::filesystem::path> Locate(const std::string& relative) const;
  std::optional<FolderEntry> Find(const std::string& relative) const;
  // A regular file's bytes (for the small text files only).
  std::optional<std::string> Read(const std::string& relative) const;
  // The folder's entries, listed on first use.
  const std::vector<FolderEntry>& List(const std::filesystem::path& folder) const;

 private:
  std::filesystem::path root_;
  mutable std::map<std::filesystem::path, std::vector<FolderEntry>> listings_;
};

// The simulated machine: the in-memory one, with files whose bytes stay
// where they are (a stored copy on the disk, or zeros for a described file
// of some length). Such a file holds a short token as its content; lengths,
// block reads and whole reads answer for the bytes it stands for.
class LintMachine : public sim::FakeMachine {
 public:
  // A file that stands for `length` bytes of `disk` (empty path: zeros).
  sim::FakeFile& AddBackedFile(const std::string& path, const std::filesystem::path& disk,
                                uint64_t length);

  std::optional<int64_t> FileLength(const std::string& path) override;
  std::optional<std::string> ReadAll(const std::string& path) override;
  std::unique_ptr<LineReader> OpenForReading(const std::string& path) override;
  std::unique_ptr<BlockReader> OpenBinary(const std::string& path) override;

 private:
  struct Backing {
    std::filesystem::path disk;
    uint64_t length = 0;
  };
  const Backing* BackingOf(const std::string& path);
  std::vector<Backing> backings_;
};

// The target machine of a description, with the program folder's central
// definition and stored copies laid into it, and a run prepared as the
// component pass finds it after the preparation.
class Simulation {
 public:
  Simulation(const MachineDescription& machine, const ProductFolder& product);
  Simulation(const Simulation&) = delete;
  Simulation& operator=(const Simulation&) = delete;

  LintMachine m;
  Platform platform;
  Session run;

  // Windows path of the program folder on the machine (no trailing "\").
  std::string ProgramFolder() const { return programFolder_; }

 private:
  std::string programFolder_;
};

}  // namespace ordovan::lint
