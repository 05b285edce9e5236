/*
 * Builds the product's file paths and the Windows and system folders, and tests whether a path
 * names an ordinary file. ProductPathsOf cuts the program file down to its folder, then
 * ProductPathsIn joins each fixed name to that folder. GetBaseFolder relies on the run's setup
 * already holding that program folder.
 */
#include "core/Paths.h"

#include "core/Run.h"
#include "core/Text.h"

namespace ordovan {

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '\\') return folder + name;
  return folder + "\\" + name;
}

std::string CutAtNul(const std::string& text) {
  size_t nul = text.find('\0');
  return nul == std::string::npos ? text : text.substr(0, nul);
}

void AddDirSep(std::string& text) {
  size_t b = text.find_first_not_of(' ');
  size_t e = text.find_last_not_of(' ');
  if (b != std::string::npos) {
    char last = text[e];
    if (last == '\\' || last == '/') return;
  }
  text = (e == std::string::npos ? std::string() : text.substr(0, e + 1)) + "\\";
}

namespace {

// Both system folders come back the same way: a buffer of blanks, the
// result count, the text up to its NUL.
std::string FolderFromBuffer(int32_t result, const std::string& buffer) {
  // A count of zero or less means Windows gave no folder. Cutting at the NUL drops the unused
  // blanks behind the answer.
  if (result <= 0) return "";
  std::string folder = CutAtNul(buffer);
  AddDirSep(folder);
  return folder;
}

}  // namespace

std::string GetWindowsFolder(Run& run) {
  std::string buffer(255, ' ');
  int32_t n = run.platform.machine.GetWindowsDirectoryA(buffer);
  return FolderFromBuffer(n, buffer);
}

std::string GetSystemFolder(Run& run) {
  std::string buffer(255, ' ');
  int32_t n = run.platform.machine.GetSystemDirectoryA(buffer);
  return FolderFromBuffer(n, buffer);
}

std::string BaseFolderOf(const std::string& programFolder) {
  size_t sep = programFolder.find_last_of('\\');
  // A folder without any "\" has no base and gives "".
  return sep == std::string::npos ? std::string() : programFolder.substr(0, sep);
}

std::string GetBaseFolder(Run& run) { return BaseFolderOf(run.setup.Paths.ProgramFolder); }

std::string ProgramFolderOf(const std::string& programFile) {
  const size_t p = programFile.find_last_of('\\');
  // A bare name without "\" comes back whole, as its own folder.
  if (p == std::string::npos) return programFile;
  std::string folder = programFile.substr(0, p);
  // "C:\APP.EXE" first cuts to "C:", and the "\" put back keeps the drive root usable as a folder.
  if (folder.size() == 2 && folder[1] == ':') folder += '\\';
  return folder;
}

ProductPaths ProductPathsIn(const std::string& programFolder) {
  ProductPaths p;
  p.ProgramFolder = programFolder;
  p.InstallFolder = JoinPath(programFolder, "INSTALL");
  p.CentralDefinition = JoinPath(programFolder, "KOZPONT.DEF");
  p.InstallCentralDefinition = JoinPath(programFolder, "INSTALL\\KOZPONT.DEF");
  p.IconDefinition = JoinPath(programFolder, "TELEP.DEF");
  p.InstallIconDefinition = JoinPath(programFolder, "INSTALL\\TELEP.DEF");
  p.ComponentList = JoinPath(programFolder, kComponentList);
  p.VersionFile = JoinPath(programFolder, "INSTALL\\zorv.ver");
  p.RunLog = JoinPath(programFolder, "install\\ordlog.DBG");
  return p;
}

ProductPaths ProductPathsOf(const std::string& programFile) {
  ProductPaths p = ProductPathsIn(ProgramFolderOf(programFile));
  p.ProgramFile = programFile;
  return p;
}

bool FileExists(FilesPort& files, const std::string& path) {
  // Any one found entry that is not hidden, system or a folder is enough. So a path that finds
  // only a folder or a hidden file gives false.
  for (const FoundFile& f : files.Find(path))
    if ((f.Attributes & (kAttrHidden | kAttrSystem | kAttrDirectory)) == 0) return true;
  return false;
}

bool FileExists(Run& run, const std::string& path) { return FileExists(run.platform.files, path); }

std::string FileExtension(const std::string& path) {
  // Only the last part of the path can carry the extension: a dot in a
  // folder name must not make "X\FILE" an extension.
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos) return "";
  size_t sep = path.find_last_of("\\/");
  // "SETUP.exe" gives "EXE". A name ending in "." gives "", and so does a path with no dot.
  if (sep != std::string::npos && sep > dot) return "";
  return UpperCp1250(path.substr(dot + 1));
}

}  // namespace ordovan
