#include "components/FileOps.h"

#include "core/Paths.h"
#include "core/Run.h"

namespace ordovan {

bool PrepareFolder(Run& run, const std::string& sPath) {
  std::string folder;
  for (size_t i = sPath.size(); i-- > 0;) {
    if (sPath[i] == '\\') {
      folder = sPath.substr(0, i);
      break;
    }
    if (sPath[i] == ':') {
      folder = sPath.substr(0, i + 1);
      break;
    }
  }
  FilesPort& files = run.platform.files;
  files.CreateFolder(folder);
  const bool exists = files.SetCurrentFolder(folder);
  // Later relative paths (the main program, the log) expect the program
  // folder to be current again.
  files.SetCurrentFolder(run.ProgramFolder());
  return exists;
}

void EnsureFolderChain(Run& run, const std::string& sFolder) {
  if (PrepareFolder(run, sFolder)) return;
  for (size_t i = 0; i < sFolder.size(); ++i)
    if (sFolder[i] == '\\') run.platform.files.CreateFolder(sFolder.substr(0, i));
}

void SetFileAttrIfPresent(Run& run, const std::string& sPath, uint32_t nAttr) {
  if (FileExists(run, sPath)) run.platform.files.SetAttributes(sPath, nAttr);
}

}  // namespace ordovan
