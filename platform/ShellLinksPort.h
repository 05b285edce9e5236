// The shell links port: shortcuts read and written.
#pragma once

#include <cstdint>
#include <string>

namespace ordovan {

struct ShortcutInfo {
  std::string LinkFile;
  std::string Target;
  std::string WorkingDir;
  std::string Arguments;
  std::string IconFile;
  int32_t IconIndex = 0;
  int32_t ShowCmd = 0;
};

class ShellLinksPort {
 public:
  virtual ~ShellLinksPort() = default;
  // Loads through IPersistFile::Load and the IShellLinkA getters; on a
  // failure the record keeps what was read before it.
  virtual bool ReadShortcut(const std::string& linkFile, ShortcutInfo& info) = 0;
  // Writes through the IShellLinkA setters and IPersistFile::Save, with the
  // description "ShellLink Sample".
  virtual bool WriteShortcut(const ShortcutInfo& info) = 0;
};

}  // namespace ordovan
