// ShellLinksPort on CLSID_ShellLink. Every call on the object is checked;
// the first failure ends the operation, and the object is always released.
#include "platform/win32/Win32ShellLinks.h"

#include "platform/win32/WinHeaders.h"

#include <shlobj.h>

#include <algorithm>
#include <vector>

#include "platform/win32/ComLibraries.h"
#include "platform/win32/WinText.h"

namespace ordovan {

namespace {

// Each buffer holds one char more than the length the shell is given, so its last char stays NUL
// and CutBuffer always finds an end.
constexpr int kBufferLength = 255;
// Every shortcut WriteShortcut makes carries this description, whatever the info holds.
constexpr const char* kDescription = "ShellLink Sample";

// The shell object and its IPersistFile, released on every path.
class ShellLinkObject {
 public:
  // A failed create leaves both pointers null. A failed QueryInterface leaves file_ null. Either
  // way ok() is false.
  ShellLinkObject() {
    if (FAILED(com::CreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&link_))))
      link_ = nullptr;
    else if (FAILED(link_->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file_))))
      file_ = nullptr;
  }
  // Releases the interface taken last first, each only if it was obtained.
  ~ShellLinkObject() {
    if (file_) file_->Release();
    if (link_) link_->Release();
  }
  ShellLinkObject(const ShellLinkObject&) = delete;
  ShellLinkObject& operator=(const ShellLinkObject&) = delete;

  bool ok() const { return link_ != nullptr && file_ != nullptr; }
  IShellLinkA* link() const { return link_; }
  IPersistFile* file() const { return file_; }

 private:
  IShellLinkA* link_ = nullptr;
  IPersistFile* file_ = nullptr;
};

// The buffer's text up to its first NUL.
std::string CutBuffer(const std::vector<char>& buffer) {
  // With no NUL in the buffer, the whole buffer becomes the text.
  return std::string(buffer.begin(), std::find(buffer.begin(), buffer.end(), '\0'));
}

// remember goes to IPersistFile::Save as its fRemember flag, which decides whether the saved path
// becomes the object's current file.
bool SaveAs(IPersistFile* file, const std::string& path, BOOL remember) {
  const std::wstring w = ToWide(path);
  return SUCCEEDED(file->Save(w.c_str(), remember));
}

}  // namespace

// Loads the .lnk, then reads its fields in a fixed order. The first failure returns false, and the
// fields of info set before it keep their new values.
bool Win32ShellLinks::ReadShortcut(const std::string& linkFile, ShortcutInfo& info) {
  ShellLinkObject obj;
  if (!obj.ok()) return false;
  IShellLinkA* link = obj.link();

  const std::wstring wide = ToWide(linkFile);
  if (FAILED(obj.file()->Load(wide.c_str(), STGM_READ))) return false;

  std::vector<char> buffer(kBufferLength + 1, '\0');
  WIN32_FIND_DATAA findData{};
  if (FAILED(link->GetPath(buffer.data(), kBufferLength, &findData, SLGP_UNCPRIORITY)))
    return false;
  info.Target = CutBuffer(buffer);

  // Cleared before each reuse, so a shorter answer never picks up the tail of the previous one.
  std::fill(buffer.begin(), buffer.end(), '\0');
  if (FAILED(link->GetWorkingDirectory(buffer.data(), kBufferLength))) return false;
  info.WorkingDir = CutBuffer(buffer);

  std::fill(buffer.begin(), buffer.end(), '\0');
  if (FAILED(link->GetArguments(buffer.data(), kBufferLength))) return false;
  info.Arguments = CutBuffer(buffer);

  std::fill(buffer.begin(), buffer.end(), '\0');
  // The description and the hotkey are read but not stored; a failure of either call still ends
  // the read.
  if (FAILED(link->GetDescription(buffer.data(), kBufferLength))) return false;

  WORD hotkey = 0;
  if (FAILED(link->GetHotkey(&hotkey))) return false;

  std::fill(buffer.begin(), buffer.end(), '\0');
  int iconIndex = 0;
  if (FAILED(link->GetIconLocation(buffer.data(), kBufferLength, &iconIndex))) return false;
  info.IconFile = CutBuffer(buffer);
  info.IconIndex = iconIndex;

  // The ID list is freed at once; only whether the call succeeded matters.
  LPITEMIDLIST idList = nullptr;
  const HRESULT hr = link->GetIDList(&idList);
  com::TaskMemFree(idList);
  if (FAILED(hr)) return false;

  int showCmd = 0;
  if (FAILED(link->GetShowCmd(&showCmd))) return false;
  info.ShowCmd = showCmd;
  return true;
}

// An empty link path or target fails before any COM object is made. Working folder, arguments and
// icon are set only when given, and the show command is always set.
bool Win32ShellLinks::WriteShortcut(const ShortcutInfo& info) {
  if (info.LinkFile.empty() || info.Target.empty()) return false;
  ShellLinkObject obj;
  if (!obj.ok()) return false;
  IShellLinkA* link = obj.link();

  if (FAILED(link->SetPath(info.Target.c_str()))) return false;
  if (!info.WorkingDir.empty() && FAILED(link->SetWorkingDirectory(info.WorkingDir.c_str())))
    return false;
  if (!info.Arguments.empty() && FAILED(link->SetArguments(info.Arguments.c_str()))) return false;
  if (FAILED(link->SetDescription(kDescription))) return false;
  if (!info.IconFile.empty() &&
      FAILED(link->SetIconLocation(info.IconFile.c_str(), info.IconIndex)))
    return false;
  if (FAILED(link->SetShowCmd(info.ShowCmd))) return false;
  // Resolve with no window and SLR_UPDATE runs before saving; if it fails, nothing is saved.
  if (FAILED(link->Resolve(nullptr, SLR_UPDATE))) return false;
  // Saved without making the link file the object's current file.
  return SaveAs(obj.file(), info.LinkFile, FALSE);
}

// An empty Programs folder yields 0 at once. A group "Tools" and a name "Run" give
// <programsFolder>\Tools\Run.lnk.
int32_t CreateShellLinkIn(const std::string& programsFolder, const std::string& group,
                          const std::string& name, const std::string& target,
                          const std::string& arguments) {
  if (programsFolder.empty()) return 0;
  const std::string folder = programsFolder + "\\" + group;
  // The result is ignored: an existing folder is fine, and a folder that could not be made shows
  // up as a failed save.
  CreateDirectoryA(folder.c_str(), nullptr);  // may exist already

  ShellLinkObject obj;
  if (!obj.ok()) return 0;
  if (FAILED(obj.link()->SetPath(target.c_str()))) return 0;
  if (FAILED(obj.link()->SetArguments(arguments.c_str()))) return 0;
  // Unlike WriteShortcut, this sets only the target and arguments, and the save asks the object to
  // remember the file.
  return SaveAs(obj.file(), folder + "\\" + name + ".lnk", TRUE) ? 1 : 0;
}

}  // namespace ordovan
