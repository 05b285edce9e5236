#include "components/ModGetDLLVersion.h"

#include <algorithm>
#include <cstring>

#include "components/modUtility.h"
#include "startup/Run.h"

namespace ordovan {

// ------------------------------------------------------------------ folders

std::string GetAppFolder(Run& run) { return run.ProgramFolder(); }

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
  int32_t n = run.pf.system.GetWindowsDirectoryA(buffer);
  return FolderFromBuffer(n, buffer);
}

std::string GetSystemFolder(Run& run) {
  std::string buffer(255, ' ');
  int32_t n = run.pf.system.GetSystemDirectoryA(buffer);
  return FolderFromBuffer(n, buffer);
}

std::string BaseFolderOf(const std::string& sProgramFolder) {
  size_t sep = sProgramFolder.find_last_of('\\');
  return sep == std::string::npos ? std::string() : sProgramFolder.substr(0, sep);
}

std::string GetBaseFolder(Run& run) { return BaseFolderOf(run.ProgramFolder()); }

// ------------------------------------------------------------------- macros

std::string ReplaceMacro(const std::string& sText, const std::string& sMacro,
                         const std::string& sValue) {
  if (sMacro.empty()) return sText;
  std::string text = sText;
  size_t from = 0;
  for (;;) {
    size_t p = text.find(sMacro, from);
    if (p == std::string::npos) break;
    // The one character after the macro (normally "\") goes with it.
    size_t after = std::min(p + sMacro.size() + 1, text.size());
    text = text.substr(0, p) + sValue + text.substr(after);
    // Go on after the inserted value, so a value that holds the macro
    // cannot make the replacement run forever.
    from = p + sValue.size();
  }
  return text;
}

std::string ResolveDotDot(const std::string& sPath) {
  std::string text = sPath;
  for (;;) {
    size_t p = text.rfind("..");
    if (p == std::string::npos) break;
    std::string head = text.substr(0, p);
    std::string tail = p + 3 <= text.size() ? text.substr(p + 3) : std::string();
    if (!head.empty() && head.back() == '\\') {
      head.pop_back();
      size_t sep = head.find_last_of('\\');
      head = sep == std::string::npos ? std::string() : head.substr(0, sep + 1);
      text = head + tail;
    } else {
      text = tail;
    }
  }
  return text;
}

std::string ApplyMacros(const std::string& sText, const MacroTable& macros) {
  std::string text = sText;
  for (const auto& [macro, value] : macros) text = ReplaceMacro(text, macro, value);
  return text;
}

MacroTable ComponentPassMacros(Run& run) {
  const RunState& st = run.st;
  const std::string base = ResolveDotDot(st.BaseFolder + "\\");
  return {
      {"$(WinSysPathSysFile)", st.SystemFolder},
      {"$(WinSysPath)", st.SystemFolder},
      {"$(WinPath)", st.WindowsFolder},
      {"$(AppPath)", base},
      {"$(BasePath)", base},
      {"$(Shared)", st.BaseFolder + "\\" + st.SharedFolderName + "\\"},
      {"$(WinCommonFiles)", st.CommonFilesFolder},
  };
}

MacroTable StartMenuMacros(Run& run) {
  const RunState& st = run.st;
  return {
      {"$(WinSysPathSysFile)", st.SystemFolder},
      {"$(WinSysPath)", st.SystemFolder},
      {"$(WinPath)", st.WindowsFolder},
      {"$(AppPath)", st.BaseFolder + "\\" + st.AppFolderName},
      {"$(BasePath)", st.BaseFolder},
      {"$(Shared)", st.BaseFolder + "\\" + st.SharedFolderName},
  };
}

std::string ExpandFolderMacros(Run& run, const std::string& sFolder) {
  std::string folder = ApplyMacros(sFolder, ComponentPassMacros(run));
  if (folder.empty() || folder.back() != '\\') folder += "\\";
  return folder;
}

std::string ExpandStartMenuMacros(Run& run, const std::string& sText) {
  return ApplyMacros(sText, StartMenuMacros(run));
}

// -------------------------------------------------------------------- files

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
  FilesPort& files = run.pf.files;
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
    if (sFolder[i] == '\\') run.pf.files.CreateFolder(sFolder.substr(0, i));
}

bool FileExists(FilesPort& files, const std::string& sPath) {
  for (const FoundFile& f : files.Find(sPath))
    if ((f.Attributes & (kAttrHidden | kAttrSystem | kAttrDirectory)) == 0) return true;
  return false;
}

bool FileExists(Run& run, const std::string& sPath) { return FileExists(run.pf.files, sPath); }

void SetFileAttrIfPresent(Run& run, const std::string& sPath, uint32_t nAttr) {
  if (FileExists(run, sPath)) run.pf.files.SetAttributes(sPath, nAttr);
}

// ----------------------------------------------------------------- versions

namespace {

uint32_t U32At(const std::string& block, size_t at) {
  uint32_t v = 0;
  for (size_t k = 0; k < 4; ++k)
    v |= static_cast<uint32_t>(static_cast<uint8_t>(block[at + k])) << (8 * k);
  return v;
}

std::string VersionText(const VersionInfo& v) {
  return std::to_string(v.Major) + "." + std::to_string(v.Minor) + "." +
         std::to_string(v.Build) + "." + std::to_string(v.Revision);
}

}  // namespace

std::string GetFixedFileInfo(Run& run, const std::string& sPath) {
  std::string block(kFixedFileInfoSize, '\0');
  VersionsPort& versions = run.pf.versions;
  const uint32_t n = versions.GetFileVersionInfoSizeA(sPath);
  if (n == 0) return block;
  const uint32_t length = std::min(n, kVersionInfoCap);
  std::string buffer;
  if (!versions.GetFileVersionInfoA(sPath, length, buffer)) return block;
  std::string root;
  if (!versions.VerQueryRootValue(buffer, root)) return block;
  std::memcpy(block.data(), root.data(), std::min(root.size(), kFixedFileInfoSize));
  return block;
}

bool GetDLLVersion(Run& run, const std::string& sPath, VersionInfo& info) {
  const std::string block = GetFixedFileInfo(run, sPath);
  info = VersionInfo{};
  if (U32At(block, 0) != kFixedFileInfoSignature) {
    info.Size = -1;
    return false;
  }
  const uint32_t ms = U32At(block, 8);
  const uint32_t ls = U32At(block, 12);
  info.Major = static_cast<int32_t>(ms >> 16);
  info.Minor = static_cast<int32_t>(ms & 0xFFFF);
  info.Build = static_cast<int32_t>(ls >> 16);
  info.Revision = static_cast<int32_t>(ls & 0xFFFF);
  info.Text = VersionText(info);
  std::optional<int64_t> length = run.pf.files.FileLength(sPath);
  info.Size = length && *length <= INT32_MAX ? static_cast<int32_t>(*length) : -1;
  return true;
}

std::optional<VersionInfo> ParseVersion(const std::string& sText) {
  VersionInfo v;
  std::string rest = sText;
  int32_t* leading[] = {&v.Major, &v.Minor, &v.Build};
  for (int32_t* part : leading) {
    size_t dot = rest.find('.');
    if (dot == std::string::npos) break;
    std::optional<int32_t> n = WholeNumber(rest.substr(0, dot));
    if (!n) return std::nullopt;
    *part = *n;
    rest.erase(0, dot + 1);
  }
  // Whatever is left, dots and all, is the revision.
  if (!rest.empty()) {
    std::optional<int32_t> n = WholeNumber(rest);
    if (!n) return std::nullopt;
    v.Revision = *n;
  }
  v.Text = VersionText(v);
  v.Size = 0;
  return v;
}

bool IsOlderVersion(const VersionInfo& installed, const VersionInfo& required) {
  const VersionInfo& i = installed;
  const VersionInfo& r = required;
  if (i.Major != r.Major) return i.Major < r.Major;
  if (i.Minor != r.Minor) return i.Minor < r.Minor;
  if (i.Build != r.Build) return i.Build < r.Build;
  return i.Revision < r.Revision;
}

}  // namespace ordovan
