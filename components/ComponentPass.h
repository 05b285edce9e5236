// The component pass over INSTALL.LST, and the steps it plugs in.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "components/modUtility.h"

namespace ordovan {

class Run;
class FileProtectionPort;

// The whole pass: every line of INSTALL.LST meant for this system.
void RunComponentPass(Run& run);

// The line being processed, as the registration steps see it.
struct PassLine {
  ComponentLine fields;
  std::string sTargetPath;        // target folder (with "\") + sFileName
  bool bReported = false;         // something about the line was reported
  std::string sVersionText = "-";  // "installed - required", or "-"
};

// Reports the copy and registers the component once (copied or skipped).
// A DLL/OCX registration refused for lack of rights ends the program.
void RegisterComponent(Run& run, PassLine& line);
// Verbose runs: registers type libraries and DLL/OCX servers again and
// reports lines that have no report yet. Leaves bReported as it was.
void VerifyRegistration(Run& run, PassLine& line);

// A file in use: stage it under a free temporary name and schedule it for
// the next Windows start. Folders without trailing "\". sStaged, when
// given, is a complete copy already beside the file: it is renamed to the
// staged name instead of copying again. True when the replacement is
// really scheduled (the staged copy exists and the move or the WININIT.INI
// entry was recorded).
bool BootstrapFile(Run& run, const std::string& sSrcFolder, const std::string& sSrcName,
                   const std::string& sDstFolder, const std::string& sDstName,
                   const std::string& sStaged = "");
std::string FreeTempName(Run& run, const std::string& sFolder);

// An error before the byte comparison opened the files (a length that
// cannot be read); it reaches the caller, which counts it as a difference.
struct BinaryCheckError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Byte comparison of the installed file with its stored copy:
// 0 same, 1 a file not found, 2 lengths differ, 6 bytes differ, -1 read error.
int16_t BinaryCheck(Run& run, const std::string& sInputFile, const std::string& s1FName,
                    const std::string& s2FName);
// True when the n bytes at a and at b are the same (no order, only equality;
// faster than memcmp on the byte check's blocks).
bool SameBytes(const char* a, const char* b, size_t n);

// Windows File Protection.
struct WfpError : std::runtime_error {
  WfpError(int32_t number, std::string source, std::string description)
      : std::runtime_error(description),
        Number(number),
        Source(std::move(source)),
        Description(std::move(description)) {}
  int32_t Number;
  std::string Source;
  std::string Description;
};

class cls_WFP {
 public:
  static constexpr int32_t kErrorNumber = static_cast<int32_t>(0x80040001u);
  explicit cls_WFP(FileProtectionPort& protection) : protection_(protection) {}
  // True when the file is protected. Throws WfpError when the query fails
  // with anything but "file not found".
  bool SfcIsFileProtectedVB(const std::string& ProtFileName);

 private:
  FileProtectionPort& protection_;
};

}  // namespace ordovan
