// The description of a target machine for the dry run (format in
// lint/README.md).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ordovan::lint {

struct MachineFile {
  std::string Path;                    // full Windows path
  std::optional<std::string> Version;  // "1.2.3.4"; none: no version resource
  int64_t Size = 0;
  bool InUse = false;
  bool Hidden = false;
  bool ReadOnly = false;
  int Line = 0;  // where the description names it
};

struct MachineDescription {
  std::string OsCode = "6";
  std::string WindowsFolder = "C:\\WINDOWS";
  std::string SystemFolder = "C:\\WINDOWS\\system32";
  std::string CommonFilesFolder = "C:\\Program Files\\Common Files";
  std::string ProgramFolder = "C:\\PROD\\APP";
  bool Verbose = true;     // the first run after an installation change
  bool FullCheck = false;  // started with H
  bool Restarted = false;  // a restart was already made for this version
  std::vector<MachineFile> Files;
};

struct MachineError {
  int Line = 0;
  std::string Message;
};

// Reads a description; every line it cannot read is one error.
MachineDescription ParseMachineDescription(const std::string& text,
                                           std::vector<MachineError>& errors);

// The four parts of a dotted version "a.b.c.d", each 0 to 65535.
std::optional<std::vector<uint16_t>> ParseFourPartVersion(const std::string& text);

}  // namespace ordovan::lint
