// Desktop shortcuts that still point into INSTALL\ORDOVAN
// or start in an INSTALL folder are moved one level up.
#include "core/Paths.h"
#include "core/Run.h"
#include "core/SafeFiles.h"
#include "core/Text.h"
#include "shell/DesktopShortcuts.h"
#include "shell/SpecialFolders.h"

namespace ordovan {

namespace {

// Writes the rewritten shortcut beside the old one and only then puts it in
// the old one's place, so a failed save leaves the old shortcut on the desktop.
void ReplaceShortcut(Run& run, const ShortcutInfo& info) {
  ShortcutInfo fresh = info;
  fresh.LinkFile = info.LinkFile + ".tmp";
  if (!run.platform.links.WriteShortcut(fresh)) {
    run.platform.files.DeleteFile(fresh.LinkFile);
    return;
  }
  if (PutInPlace(run, fresh.LinkFile, info.LinkFile) != PutResult::Done)
    run.platform.files.DeleteFile(fresh.LinkFile);
}

}  // namespace

void FixDesktopShortcuts(Run& run) {
  const std::string desktop = GetShellFolder(run, ShellFolderKind::Desktop);

  // The listing is taken in full first: the rewrite adds and renames files.
  const std::vector<FoundFile> found = run.platform.files.Find(desktop + "\\*.lnk");
  for (const FoundFile& f : found) {
    if ((f.Attributes & (kAttrHidden | kAttrSystem | kAttrDirectory)) != 0) continue;

    ShortcutInfo info;
    const std::string link = desktop + "\\" + f.Name;
    run.platform.links.ReadShortcut(link, info);  // an unreadable one has no target and won't match
    info.LinkFile = link;

    const size_t p = UpperCp1250(info.Target).find("INSTALL\\ORDOVAN");
    if (p == std::string::npos) continue;
    info.Target = info.Target.substr(0, p) + info.Target.substr(p + 8);

    const size_t n = info.WorkingDir.size();
    if (n >= 8 && UpperCp1250(info.WorkingDir.substr(n - 8)) == "\\INSTALL")
      info.WorkingDir.erase(n - 8);

    ReplaceShortcut(run, info);
  }
}

}  // namespace ordovan
