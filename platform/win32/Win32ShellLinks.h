// Shortcuts through the shell's ShellLink object (IShellLinkA + IPersistFile).
// COM is initialised once by WinMain.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Ports.h"

namespace ordovan {

class Win32ShellLinks : public ShellLinksPort {
 public:
  Win32ShellLinks() = default;
  bool ReadShortcut(const std::string& linkFile, ShortcutInfo& info) override;
  bool WriteShortcut(const ShortcutInfo& info) override;
};

// Creates <Programs folder>\<group>\<name>.lnk, the Programs folder being the
// Shell Folders value "Programs" of HKCU (privateGroup) or "Common Programs"
// of HKLM. Non-zero on success. The setup toolkit's fCreateShellLink.
int32_t CreateShellLinkInPrograms(const std::string& group, const std::string& name,
                                  const std::string& target, const std::string& arguments,
                                  bool privateGroup);

}  // namespace ordovan
