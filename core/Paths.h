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
