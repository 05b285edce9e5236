// The program folder under check, on this system's disk, and the simulated
// Windows machine that holds it for the program's own routines.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "lint/Machine.h"
#include "startup/Session.h"
#include "sim/FakeMachine.h"

namespace ordovan::lint {

// The real folder. Names are looked up without regard to letter case, as on
// Windows; names from the product's files are code page 1250.
class ProductFolder {
 public:
  explicit ProductFolder(std::filesystem::path root) : root_(std::move(root)) {}
  const std::filesystem::path& Root() const { return root_; }
  // The entry (file or folder) at a relative Windows path ("INSTALL\X.DLL",
  // ".." allowed), found case-insensitively.
  std::optional<std::filesystem::path> Locate(const std::string& sRelative) const;
  // A regular file's bytes.
  std::optional<std::string> Read(const std::string& sRelative) const;

 private:
  std::filesystem::path root_;
};

// The target machine of a description, with the program folder's central
// definition and stored copies laid into it, and a run prepared as the
// component pass finds it after the preparation.
class Simulation {
 public:
  Simulation(const MachineDescription& machine, const ProductFolder& product);
  Simulation(const Simulation&) = delete;
  Simulation& operator=(const Simulation&) = delete;

  sim::FakeMachine m;
  Platform platform;
  Session run;

  // Windows path of the program folder on the machine (no trailing "\").
  std::string ProgramFolder() const { return programFolder_; }

 private:
  std::string programFolder_;
};

}  // namespace ordovan::lint
