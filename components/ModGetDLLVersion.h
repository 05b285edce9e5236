// Folders, path macros, small file operations and file versions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ordovan {

class Run;
class FilesPort;

// ---- folders
std::string GetAppFolder(Run& run);
std::string GetWindowsFolder(Run& run);
std::string GetSystemFolder(Run& run);
std::string GetBaseFolder(Run& run);
// The base folder of a given program folder (C:\PROD\APP -> C:\PROD, C:\ -> C:).
std::string BaseFolderOf(const std::string& sProgramFolder);

std::string CutAtNul(const std::string& sText);
void AddDirSep(std::string& sText);

// ---- macros
std::string ReplaceMacro(const std::string& sText, const std::string& sMacro,
                         const std::string& sValue);
std::string ResolveDotDot(const std::string& sPath);
// A macro table: (macro, value) pairs, applied in order.
using MacroTable = std::vector<std::pair<std::string, std::string>>;
std::string ApplyMacros(const std::string& sText, const MacroTable& macros);
// The macros of INSTALL.LST folders, from the run state's folders.
MacroTable ComponentPassMacros(Run& run);
// The macros of start-menu entries (no "$(WinCommonFiles)"; folders without
// a trailing "\").
MacroTable StartMenuMacros(Run& run);
// The target folder of a list line, ending in "\".
std::string ExpandFolderMacros(Run& run, const std::string& sFolder);
// A start-menu entry with its macros replaced (quotes and a trailing "\"
// are left to the caller).
std::string ExpandStartMenuMacros(Run& run, const std::string& sText);

// ---- files
bool PrepareFolder(Run& run, const std::string& sPath);
void EnsureFolderChain(Run& run, const std::string& sFolder);
// A directory search that finds ordinary files only.
bool FileExists(FilesPort& files, const std::string& sPath);
bool FileExists(Run& run, const std::string& sPath);
void SetFileAttrIfPresent(Run& run, const std::string& sPath, uint32_t nAttr);

// ---- versions
struct VersionInfo {
  int32_t Major = 0;
  int32_t Minor = 0;
  int32_t Build = 0;
  int32_t Revision = 0;
  std::string Text = "0.0.0.0";
  int32_t Size = 0;
};

constexpr uint32_t kFixedFileInfoSignature = 0xFEEF04BDu;
constexpr size_t kFixedFileInfoSize = 52;
constexpr uint32_t kVersionInfoCap = 64000;

// The 52-byte VS_FIXEDFILEINFO root block, all zero when there is none.
std::string GetFixedFileInfo(Run& run, const std::string& sPath);
bool GetDLLVersion(Run& run, const std::string& sPath, VersionInfo& info);
// Empty optional when a part does not fit in 32 bits.
std::optional<VersionInfo> ParseVersion(const std::string& sText);
bool IsOlderVersion(const VersionInfo& installed, const VersionInfo& required);

}  // namespace ordovan
