/*
 * Answers setup-toolkit, file-protection and shortcut calls on the in-memory machine. A shortcut
 * is two things kept in step: a file whose content is "LNK:" plus its target, and its fields in
 * shortcuts under the upper-case full path of the .lnk. CopyShortcut and MoveShortcut carry the
 * fields along when the file is copied or renamed.
 */
#include "sim/FakeShell.h"

#include "sim/FakeMachine.h"

namespace ordovan::sim {

void FakeShell::CopyShortcut(const std::string& source, const std::string& target) {
  auto sc = shortcuts.find(Upper(m_.Full(source)));
  if (sc == shortcuts.end()) return;
  ShortcutInfo info = sc->second;
  info.LinkFile = target;
  shortcuts[Upper(target)] = info;
}

void FakeShell::MoveShortcut(const std::string& source, const std::string& target) {
  auto sc = shortcuts.find(Upper(m_.Full(source)));
  if (sc == shortcuts.end()) return;
  ShortcutInfo info = sc->second;
  info.LinkFile = target;
  shortcuts.erase(sc);
  shortcuts[Upper(target)] = info;
}

int16_t FakeShell::DLLSelfRegister(const std::string& path) {
  // Logged before any failure check, so tests also see attempts that fail.
  dllCalls.push_back(path);
  if (m_.Fails()) return 1;
  // A limited token fails before the scripted result is consulted, so a scripted result cannot
  // override it.
  if (m_.limitedToken) return 5;
  auto it = dllResults.find(path);
  if (it != dllResults.end()) return it->second;
  return m_.LacksAdminRights() ? 5 : 0;  // the server's keys live below HKLM
}

int16_t FakeShell::RegisterTLB(const std::string& path) {
  tlbCalls.push_back(path);
  if (m_.Fails()) return 1;
  if (m_.limitedToken) return 5;
  auto it = tlbResults.find(path);
  if (it != tlbResults.end()) return it->second;
  // Unlike DLLSelfRegister, missing admin rights give 1 rather than 5.
  return m_.LacksAdminRights() ? 1 : 0;
}

int32_t FakeShell::CreateShellLink(const std::string& group, const std::string& name,
                                   const std::string& target, const std::string& arguments,
                                   bool privateGroup, const std::string& parent,
                                   const std::string& programsFolder) {
  shellLinkCalls.push_back({group, name, target, arguments, privateGroup, parent, programsFolder});
  // A shellLinkResult of 0 scripts a failure.
  if (m_.Fails() || shellLinkResult == 0) return 0;
  // Example: programsFolder C:\P, group Ordovan and name Check give folder C:\P\Ordovan and link
  // C:\P\Ordovan\Check.lnk.
  const std::string folder = programsFolder + "\\" + group;
  const std::string link = folder + "\\" + name + ".lnk";
  // The group folder must already exist; it is not made here.
  if (!m_.HasFolder(folder) || m_.RightsRefuse(link)) return 0;
  m_.AddFile(link, "LNK:" + target);
  ShortcutInfo info;
  info.LinkFile = link;
  info.Target = target;
  info.Arguments = arguments;
  shortcuts[Upper(m_.Full(link))] = info;
  return shellLinkResult;
}

bool FakeShell::SfcIsFileProtected(const std::string& path, uint32_t& lastError) {
  // Looked up by the upper-cased path as given, without Full, so entries must be stored in that
  // form.
  if (protectedFiles.count(Upper(path))) {
    lastError = 0;
    return true;
  }
  // A file that is not protected reports sfcLastError, 2 by default.
  lastError = m_.Fails() ? 5 : sfcLastError;
  return false;
}

bool FakeShell::ReadShortcut(const std::string& linkFile, ShortcutInfo& info) {
  if (m_.Fails()) return false;
  auto it = shortcuts.find(Upper(m_.Full(linkFile)));
  // Both the fields and the .lnk file must exist; a deleted file reads as absent.
  if (it == shortcuts.end() || !m_.HasFile(linkFile)) return false;
  info = it->second;
  info.LinkFile = linkFile;
  return true;
}

bool FakeShell::WriteShortcut(const ShortcutInfo& info) {
  if (info.LinkFile.empty() || info.Target.empty()) return false;
  if (shortcutSaveFails || m_.Fails()) return false;
  const std::string t = m_.Full(info.LinkFile);
  if (m_.WriteRefusal(t) || !m_.HasFolder(ParentOf(t))) return false;
  const FakeFile* existing = m_.File(t);
  // A read-only .lnk is not overwritten.
  if (existing && (existing->Attributes & kAttrReadOnly)) return false;
  m_.AddFile(t, "LNK:" + info.Target);
  shortcuts[Upper(t)] = info;
  return true;
}

}  // namespace ordovan::sim
