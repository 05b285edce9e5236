#include "core/Paths.h"

#include "core/Run.h"

namespace ordovan {

std::string JoinPath(const std::string& sFolder, const std::string& sName) {
  if (!sFolder.empty() && sFolder.back() == '\\') return sFolder + sName;
  return sFolder + "\\" + sName;
}

std::string CutAtNul(const std::string& sText) {
  size_t nul = sText.find('\0');
  return nul == std::string::npos ? sText : sText.substr(0, nul);
}

void AddDirSep(std::string& sText) {
  size_t b = sText.find_first_not_of(' ');
  size_t e = sText.find_last_not_of(' ');
  if (b != std::string::npos) {
    char last = sText[e];
    if (last == '\\' || last == '/') return;
  }
  sText = (e == std::string::npos ? std::string() : sText.substr(0, e + 1)) + "\\";
}

namespace {

// Both system folders come back the same way: a buffer of blanks, the
// result count, the text up to its NUL.
std::string FolderFromBuffer(int32_t result, const std::string& buffer) {
  if (result <= 0) return "";
  std::string folder = CutAtNul(buffer);
  AddDirSep(folder);
  return folder;
}

}  // namespace

std::string GetWindowsFolder(Run& run) {
  std::string buffer(255, ' ');
  int32_t n = run.platform.system.GetWindowsDirectoryA(buffer);
  return FolderFromBuffer(n, buffer);
}

std::string GetSystemFolder(Run& run) {
  std::string buffer(255, ' ');
  int32_t n = run.platform.system.GetSystemDirectoryA(buffer);
  return FolderFromBuffer(n, buffer);
}

std::string BaseFolderOf(const std::string& sProgramFolder) {
  size_t sep = sProgramFolder.find_last_of('\\');
  return sep == std::string::npos ? std::string() : sProgramFolder.substr(0, sep);
}

std::string GetBaseFolder(Run& run) { return BaseFolderOf(run.ProgramFolder()); }

bool FileExists(FilesPort& files, const std::string& sPath) {
  for (const FoundFile& f : files.Find(sPath))
    if ((f.Attributes & (kAttrHidden | kAttrSystem | kAttrDirectory)) == 0) return true;
  return false;
}

bool FileExists(Run& run, const std::string& sPath) { return FileExists(run.platform.files, sPath); }

}  // namespace ordovan
