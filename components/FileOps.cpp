/*
 * Target folders are derived, created and checked by briefly making each one current;
 * EnsureFolderChain creates every level when a single level is not enough.
 */
#include "components/FileOps.h"

#include "core/Paths.h"
#include "core/Run.h"

namespace ordovan {

bool PrepareFolder(Run& run, const std::string& path) {
  std::string folder;
  // Scanning back to the last "\" or ":" turns "C:\A\f.dll" into "C:\A" and "C:f.dll" into "C:"; a
  // path with neither leaves the folder empty.
  for (size_t i = path.size(); i-- > 0;) {
    if (path[i] == '\\') {
      folder = path.substr(0, i);
      break;
    }
    if (path[i] == ':') {
      folder = path.substr(0, i + 1);
      break;
    }
  }
  FilesPort& files = run.platform.files;
  files.CreateFolder(folder);
  const bool exists = files.SetCurrentFolder(folder).done;
  // Later relative paths (the main program, the log) expect the program
  // folder to be current again.
  files.SetCurrentFolder(run.ProgramFolder());
  return exists;
}

void EnsureFolderChain(Run& run, const std::string& folder) {
  if (PrepareFolder(run, folder)) return;
  // Every prefix before a "\" is created, shallowest first: "C:\A\B\" makes "C:", "C:\A", then
  // "C:\A\B".
  for (size_t i = 0; i < folder.size(); ++i)
    if (folder[i] == '\\') run.platform.files.CreateFolder(folder.substr(0, i));
}

void SetFileAttrIfPresent(Run& run, const std::string& path, uint32_t attributes) {
  if (FileExists(run, path)) run.platform.files.SetAttributes(path, attributes);
}

}  // namespace ordovan
