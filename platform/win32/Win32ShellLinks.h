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

// Creates <programsFolder>\<group>\<name>.lnk (and the group's folder when
// it is missing). Non-zero on success.
int32_t CreateShellLinkIn(const std::string& programsFolder, const std::string& group,
                          const std::string& name, const std::string& target,
                          const std::string& arguments);

}  // namespace ordovan
