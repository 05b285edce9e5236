// The rules the ports promise where the in-memory machine and Windows could
// differ (line ends, sharing of loaded files, case folding in code page
// 1250, attributes on rewrite, registry strings, a standard user's rights),
// as one table of cases. The native suite runs it on the in-memory machine,
// tests/wine on the real Win32 side under Wine, so the two cannot drift.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Ports.h"

namespace ordovan::portrules {

// How one machine lays out what a case needs, each in its own way (the
// in-memory machine by its set-up calls, Windows by plain Win32 calls that
// do not go through the ports under test).
class Stage {
 public:
  virtual ~Stage() = default;
  virtual FilesPort& Files() = 0;
  virtual RegistryPort& Registry() = 0;
  // A new empty folder for one case (full path, no trailing "\").
  virtual std::string FreshFolder(const std::string& name) = 0;
  // A file with these bytes and attributes (0: an ordinary file).
  virtual void PutFile(const std::string& path, const std::string& bytes, uint32_t attributes) = 0;
  // A DLL that can be loaded; every DLL put by a stage has the same bytes.
  virtual void PutDll(const std::string& path) = 0;
  // Loads it, as a running program keeps a DLL loaded.
  virtual void Load(const std::string& path) = 0;
  // Holds it open without sharing, as another program may.
  virtual void Lock(const std::string& path) = 0;
  // A REG_SZ or other value with exactly these bytes, in the key
  // HKEY_CURRENT_USER\Software\OrdovanRules.
  virtual void PutRegBytes(const std::string& name, uint32_t type, const std::string& bytes) = 0;
  // From here on the machine plays a standard user on the NT family.
  virtual void BecomeStandardUser() = 0;
  // A folder where only administrators may write (the system folder).
  virtual std::string AdminFolder() = 0;
};

struct Case {
  const char* rule;
  const char* name;
  // What the machine did, as text; compared with expected.
  std::string (*run)(Stage& stage, const std::string& folder);
  std::string expected;
  // Why Wine cannot show this case; empty when it can.
  const char* notUnderWine;
  // A rights case that Wine shows when the bench runs it as a Unix user who
  // does not own the system folder: Wine then answers access denied as
  // Windows does for a standard user.
  bool asStandardUser = false;
};

const std::vector<Case>& Cases();

// Bytes as readable text: CR, LF and NUL as <CR>, <LF>, <NUL>, other
// control and non-ASCII bytes as \xNN.
std::string Visible(const std::string& bytes);

constexpr const char* kRegKey = "Software\\OrdovanRules";

}  // namespace ordovan::portrules
