// The folder and path helpers that every subsystem shares: joining, the
// trailing separator, the Windows, system and base folders, the directory
// search for ordinary files.
#pragma once

#include <cstdint>
#include <string>

namespace ordovan {

class Run;
class FilesPort;

// The component list, from the program folder.
inline constexpr const char kComponentList[] = "INSTALL\\INSTALL.LST";

// The files of the product that the run knows by their place in the
// program folder.
struct ProductPaths {
  std::string ProgramFile;    // the running program itself
  std::string ProgramFolder;  // no trailing "\" except for a drive root such as C:\ .
  std::string InstallFolder;  // INSTALL: the stored copies and the product's definitions
  std::string CentralDefinition;  // KOZPONT.DEF
  // INSTALL\KOZPONT.DEF: the copy the start-menu group is built from.
  std::string InstallCentralDefinition;
  std::string IconDefinition;         // TELEP.DEF: turns the shortcut refresh of the finish on
  std::string InstallIconDefinition;  // INSTALL\TELEP.DEF: the start-menu group
  std::string ComponentList;  // INSTALL\INSTALL.LST
  std::string VersionFile;    // INSTALL\zorv.ver: the installed version in its first line
  std::string RunLog;         // install\ordlog.DBG
};

// The folder of a program file: no trailing "\" except for a drive root.
std::string ProgramFolderOf(const std::string& programFile);
// The product's files in a program folder; without the program file.
ProductPaths ProductPathsIn(const std::string& programFolder);
// The product's files beside the program file.
ProductPaths ProductPathsOf(const std::string& programFile);

// folder & "\" & name, without a second "\" after a folder that ends in
// one (a drive root such as C:\). An empty folder gives "\" & name.
std::string JoinPath(const std::string& folder, const std::string& name);

std::string CutAtNul(const std::string& text);
// Appends "\" unless the text, less its trailing blanks, ends in "\" or "/".
void AddDirSep(std::string& text);

// Both with a trailing "\"; "" when Windows does not answer.
std::string GetWindowsFolder(Run& run);
std::string GetSystemFolder(Run& run);
// The parent of the program folder, without trailing "\".
std::string GetBaseFolder(Run& run);
// The base folder of a given program folder (C:\PROD\APP -> C:\PROD, C:\ -> C:).
std::string BaseFolderOf(const std::string& programFolder);

// A directory search that finds ordinary files only: hidden and system
// files and folders do not count.
bool FileExists(FilesPort& files, const std::string& path);
bool FileExists(Run& run, const std::string& path);

// The text after the last "." of the file name, in upper case, or "".
std::string FileExtension(const std::string& path);

}  // namespace ordovan
