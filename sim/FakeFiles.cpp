/*
 * Simulates a disk for the in-memory machine. Files sit in a map keyed by the upper-cased full
 * path, and folders in a map from that key to their spelling; links and the current folder live on
 * the machine m_. Most operations check in a fixed order: first an injected failure (Injected),
 * then a scripted refusal (refuse), then existence, lock, in-use state and attributes, then the
 * rights checks WriteRefusal and NewNameRefusal. Each failure goes through Fail with its code. The
 * readers copy the content when they are opened, while the writer looks its file up again on each
 * line, and all of them check for injected failures on every call.
 */
#include "sim/FakeFiles.h"

#include <cstring>

#include "sim/FakeMachine.h"

namespace ordovan::sim {

namespace {

constexpr uint32_t kErrorHandleEof = 38;

// '*' either matches nothing or takes one more character; '?' takes any one character; all other
// characters must match exactly, so callers upper-case both sides. "*.TXT" matches "A.TXT".
bool WildMatch(const char* pat, const char* s) {
  if (*pat == 0) return *s == 0;
  if (*pat == '*') return WildMatch(pat + 1, s) || (*s && WildMatch(pat, s + 1));
  if (*s == 0) return false;
  if (*pat == '?' || *pat == *s) return WildMatch(pat + 1, s + 1);
  return false;
}

// Reads a copy of the content taken at open, so later writes to the file are not seen.
class FakeLineReader : public LineReader {
 public:
  FakeLineReader(FakeFiles& files, std::string content)
      : files_(files), content_(std::move(content)) {}
  ReadResult ReadLine(std::string& line) override {
    if (files_.Injected()) return ReadResult::Error;
    return NextLine(content_, pos_, line) ? ReadResult::Line : ReadResult::End;
  }

 private:
  FakeFiles& files_;
  std::string content_;
  size_t pos_ = 0;
};

class FakeLineWriter : public LineWriter {
 public:
  FakeLineWriter(FakeFiles& files, std::string path) : files_(files), path_(std::move(path)) {}
  FileDone WriteLine(const std::string& text) override {
    if (closed_) return files_.Fail(6);  // ERROR_INVALID_HANDLE
    if (files_.Injected()) return files_.Fail(kErrorInjected);
    // The file is looked up again on each line, so a file deleted after the open gives not-found.
    FakeFile* f = files_.File(path_);
    if (!f) return files_.Fail(kErrorFileNotFound);
    if (files_.DiskFull(path_)) return files_.Fail(kErrorDiskFull);
    f->Content += text + "\r\n";
    return {};
  }
  FileDone Close() override {
    // A second Close succeeds and checks nothing.
    if (closed_) return {};
    closed_ = true;
    if (files_.Injected()) return files_.Fail(kErrorInjected);
    return {};
  }

 private:
  FakeFiles& files_;
  std::string path_;
  bool closed_ = false;
};

class FakeBlockReader : public BlockReader {
 public:
  FakeBlockReader(FakeFiles& files, std::string content)
      : files_(files), content_(std::move(content)) {}
  bool Read(char* buffer, uint32_t n) override {
    if (files_.Injected()) return false;
    // A read running past the end copies nothing and leaves the position alone: there are no
    // partial reads.
    if (pos_ + n > content_.size()) return files_.Fail(kErrorHandleEof).done;
    std::memcpy(buffer, content_.data() + pos_, n);
    pos_ += n;
    return true;
  }

 private:
  FakeFiles& files_;
  std::string content_;
  size_t pos_ = 0;
};

// A name that fits 8.3 as it is keeps its spelling.
bool FitsEightThree(const std::string& name) {
  // "SETUP.EXE" fits; "README.TEXT" (four-letter extension), "A.B.C" and any name with a blank do
  // not.
  if (name.find(' ') != std::string::npos) return false;
  const size_t dot = name.find('.');
  if (dot == std::string::npos) return name.size() <= 8;
  if (name.find('.', dot + 1) != std::string::npos) return false;
  return dot >= 1 && dot <= 8 && name.size() - dot - 1 <= 3;
}

std::string ShortName(const std::string& name) {
  if (FitsEightThree(name)) return name;
  const size_t dot = name.find_last_of('.');
  std::string base, ext;
  // Up to six characters of the base, skipping blanks and dots, then "~1", the only number given.
  // "Long Name.html" gives "LONGNA~1.HTM".
  for (size_t i = 0; i < (dot == std::string::npos ? name.size() : dot) && base.size() < 6; ++i)
    if (name[i] != ' ' && name[i] != '.') base += name[i];
  if (dot != std::string::npos) ext = name.substr(dot + 1, 3);
  return Upper(base) + "~1" + (ext.empty() ? "" : "." + Upper(ext));
}

}  // namespace

bool FakeFiles::Injected() {
  if (!m_.Fails()) return false;
  // The failure is recorded like any other, so callers that read lastError see the injected code.
  lastError = kErrorInjected;
  return true;
}

uint32_t FakeFiles::Scripted(const char* call, const std::string& target) const {
  // Returns 0 (no refusal) when no refuse callback is set.
  return refuse ? refuse(call, target) : 0;
}

const FakeFile* FakeFiles::Readable(const std::string& path) {
  if (Injected()) return nullptr;
  const FakeFile* f = File(path);
  if (!f) return Fail(kErrorFileNotFound), nullptr;
  if (f->Locked) return Fail(kErrorSharingViolation), nullptr;
  return f;
}

uint32_t FakeFiles::NewNameRefusal(const std::string& full) const {
  // A new name needs write rights and an existing parent folder; otherwise the path is not found.
  if (const uint32_t e = WriteRefusal(full)) return e;
  return HasFolder(ParentOf(full)) ? 0 : kErrorPathNotFound;
}

std::vector<FoundFile> FakeFiles::Find(const std::string& pattern) {
  std::vector<FoundFile> out;
  if (Injected()) return out;
  // The search follows the links above what it looks for, never the last
  // name: a link is found as itself.
  const std::string n = m_.Normalized(pattern);
  // Links above the pattern are followed, so a search through a linked folder lists the target
  // folder's entries.
  std::string parent = Upper(m_.FollowLinks(ParentOf(n)));
  std::string pat = Upper(NameOf(n));
  for (const auto& [link, target] : m_.links) {
    const std::string l = m_.Normalized(link);
    if (Upper(m_.FollowLinks(ParentOf(l))) != parent) continue;
    if (!WildMatch(pat.c_str(), Upper(NameOf(l)).c_str())) continue;
    // Every link is listed as a directory reparse point.
    out.push_back({NameOf(l), kAttrDirectory | kAttrReparsePoint});
  }
  for (const auto& [key, file] : files) {
    if (ParentOf(key) != parent) continue;
    if (!WildMatch(pat.c_str(), NameOf(key).c_str())) continue;
    out.push_back({NameOf(file.Path.empty() ? key : file.Path), file.Attributes});
  }
  for (const auto& [key, name] : folders) {
    // Keys of three characters or fewer are drive roots such as "C:\" and are skipped. A folder
    // that is itself a link was already listed above.
    if (Upper(ParentOf(key)) != parent || key.size() <= 3) continue;
    if (m_.links.count(name) || m_.links.count(key)) continue;
    if (!WildMatch(pat.c_str(), NameOf(key).c_str())) continue;
    out.push_back({NameOf(name), kAttrDirectory});
  }
  return out;
}

std::optional<int64_t> FakeFiles::FileLength(const std::string& path) {
  if (Injected()) return std::nullopt;
  const FakeFile* f = File(path);
  if (!f) return Fail(kErrorFileNotFound), std::nullopt;
  return static_cast<int64_t>(f->Content.size());
}

std::optional<LocalTime> FakeFiles::LastWriteTime(const std::string& path) {
  if (Injected()) return std::nullopt;
  const FakeFile* f = File(path);
  if (!f) return Fail(kErrorFileNotFound), std::nullopt;
  return f->LastWrite;
}

FileDone FakeFiles::SetAttributes(const std::string& path, uint32_t attributes) {
  if (Injected()) return Fail(kErrorInjected);
  FakeFile* f = File(path);
  if (!f) return Fail(kErrorFileNotFound);
  if (const uint32_t e = WriteRefusal(path)) return Fail(e);
  // The normal attribute is never stored.
  f->Attributes = attributes & ~kAttrNormal;
  return {};
}

FileDone FakeFiles::CreateFolder(const std::string& path) {
  if (Injected()) return Fail(kErrorInjected);
  const std::string f = m_.Full(path);
  // Drive roots, existing folders and files of that name all give already-exists.
  if (f.size() <= 3 || HasFolder(f) || files.count(Upper(f))) return Fail(kErrorAlreadyExists);
  if (const uint32_t e = NewNameRefusal(f)) return Fail(e);
  folders.emplace(Upper(f), f);
  return {};
}

FileDone FakeFiles::SetCurrentFolder(const std::string& path) {
  if (Injected()) return Fail(kErrorInjected);
  const std::string f = m_.Full(path);
  if (!HasFolder(f)) return Fail(kErrorFileNotFound);
  m_.currentFolder = f;
  return {};
}

FileDone FakeFiles::DeleteFile(const std::string& path) {
  if (Injected()) return Fail(kErrorInjected);
  if (const uint32_t e = Scripted("DeleteFile", path)) return Fail(e);
  const std::string key = Upper(m_.Full(path));
  auto it = files.find(key);
  if (it == files.end()) return Fail(kErrorFileNotFound);
  if (it->second.Locked) return Fail(kErrorSharingViolation);
  // A loaded program or DLL, like a read-only file, is refused access.
  if (it->second.InUse || (it->second.Attributes & kAttrReadOnly)) return Fail(kErrorAccessDenied);
  if (const uint32_t e = WriteRefusal(path)) return Fail(e);
  files.erase(it);
  m_.shortcuts.erase(key);
  return {};
}

FileDone FakeFiles::CopyFile(const std::string& source, const std::string& target, bool failIfExists) {
  if (beforeCopy) beforeCopy(source);
  // When the next call is the one at which the run is killed, the target gets the first half of
  // the source (10 bytes give 5), provided the copy's own checks would let the target be written.
  if (m_.calls + 1 == m_.killAt) {
    // Killed mid-way: the target holds the first half of the bytes.
    const FakeFile* src = File(source);
    const FakeFile* dst = File(target);
    if (src && !src->Locked && NewNameRefusal(m_.Full(target)) == 0 &&
        !(dst && (failIfExists || dst->InUse)))
      AddFile(target, src->Content.substr(0, src->Content.size() / 2));
  }
  if (Injected()) return Fail(kErrorInjected);
  if (const uint32_t e = Scripted("CopyFile", target)) return Fail(e);
  const FakeFile* src = File(source);
  if (!src) return Fail(kErrorFileNotFound);
  if (src->Locked) return Fail(kErrorSharingViolation);
  const std::string t = m_.Full(target);
  if (const uint32_t e = NewNameRefusal(t)) return Fail(e);
  const FakeFile* dst = File(t);
  if (dst && failIfExists) return Fail(kErrorFileExists);
  if (dst && (dst->InUse || dst->Locked)) return Fail(kErrorSharingViolation);
  if (dst && (dst->Attributes & (kAttrReadOnly | kAttrHidden))) return Fail(kErrorAccessDenied);
  // The refusal with true as its second argument is asked only when bytes would be written, as
  // AppendLine also asks before adding text.
  if (!src->Content.empty())
    if (const uint32_t e = WriteRefusal(t, true)) return Fail(e);
  FakeFile copy = *src;
  copy.InUse = false;
  copy.Locked = false;
  // The copy is neither in use nor locked and gains the archive attribute.
  copy.Attributes = src->Attributes | kAttrArchive;
  Place(t, copy);
  // The machine's shortcut record for the source follows the copy.
  m_.CopyShortcut(source, t);
  return {};
}

FileDone FakeFiles::MoveFileEx(const std::string& source, const std::string& target, uint32_t flags) {
  if (Injected()) return Fail(kErrorInjected);
  // Windows 95, 98 and Me: a stub.
  if (!m_.Nt()) return Fail(kErrorCallNotImplemented);
  // A delayed move skips the scripted refusal and the rename; it is only recorded.
  if (flags & kMoveFileDelayUntilReboot) return ScheduleMove(source, target, flags);
  if (const uint32_t e = Scripted("MoveFileEx", target)) return Fail(e);
  return Rename(source, target, (flags & kMoveFileReplaceExisting) != 0);
}

FileDone FakeFiles::ScheduleMove(const std::string& source, const std::string& target,
                                 uint32_t flags) {
  // Recorded below HKEY_LOCAL_MACHINE: administrators only.
  if (m_.LacksAdminRights()) return Fail(kErrorAccessDenied);
  delayedMoves.push_back({source, target, flags});
  // Where Windows keeps them: pairs of names, "!" for a replacing move.
  const std::string key = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
  std::string value;
  if (const auto old = m_.GetReg(kHkeyLocalMachine, key, "PendingFileRenameOperations"))
    value = old->Data;
  if (!value.empty() && value.back() == '\0') value.pop_back();
  value += "\\??\\" + m_.Full(source) + '\0';
  value += std::string((flags & kMoveFileReplaceExisting) ? "!" : "") + "\\??\\" +
           m_.Full(target) + '\0';
  value += '\0';
  m_.SetRegBytes(kHkeyLocalMachine, key, "PendingFileRenameOperations", 7, value);
  return {};
}

FileDone FakeFiles::MoveFile(const std::string& source, const std::string& target) {
  if (Injected()) return Fail(kErrorInjected);
  if (const uint32_t e = Scripted("MoveFile", target)) return Fail(e);
  return Rename(source, target, false);
}

FileDone FakeFiles::Rename(const std::string& source, const std::string& target, bool replace) {
  const std::string s = Upper(m_.Full(source));
  // The target keeps its spelling; only the source is looked up by key.
  const std::string t = m_.Full(target);
  auto it = files.find(s);
  if (it == files.end()) return Fail(kErrorFileNotFound);
  if (it->second.InUse || it->second.Locked) return Fail(kErrorSharingViolation);
  if (const uint32_t e = WriteRefusal(source)) return Fail(e);
  if (const uint32_t e = NewNameRefusal(t)) return Fail(e);
  const FakeFile* dst = File(t);
  // Renaming a file onto its own name in another case needs no replace flag.
  if (dst && Upper(t) != s) {
    if (!replace) return Fail(kErrorAlreadyExists);
    if (dst->InUse || (dst->Attributes & kAttrReadOnly)) return Fail(kErrorAccessDenied);
    if (dst->Locked) return Fail(kErrorSharingViolation);
  }
  FakeFile moved = it->second;
  // The old key is erased before the file is placed under its new name.
  files.erase(it);
  Place(t, moved);
  m_.MoveShortcut(s, t);
  return {};
}

FileDone FakeFiles::FlushFile(const std::string& path) {
  if (Injected()) return Fail(kErrorInjected);
  const FakeFile* f = File(path);
  if (!f) return Fail(kErrorFileNotFound);
  if (f->InUse || f->Locked) return Fail(kErrorSharingViolation);
  // Opened for writing: a read-only file refuses.
  if (f->Attributes & kAttrReadOnly) return Fail(kErrorAccessDenied);
  return {};
}

std::optional<std::string> FakeFiles::ReadAll(const std::string& path) {
  // Locked, missing and injected cases all give no content.
  const FakeFile* f = Readable(path);
  if (!f) return std::nullopt;
  return f->Content;
}

std::unique_ptr<LineReader> FakeFiles::OpenForReading(const std::string& path) {
  const FakeFile* f = Readable(path);
  if (!f) return nullptr;
  return std::make_unique<FakeLineReader>(*this, f->Content);
}

std::unique_ptr<BlockReader> FakeFiles::OpenBinary(const std::string& path) {
  const FakeFile* f = Readable(path);
  if (!f) return nullptr;
  return std::make_unique<FakeBlockReader>(*this, f->Content);
}

OpenedWriter FakeFiles::OpenForWriting(const std::string& path) {
  if (Injected()) return {nullptr, kErrorInjected};
  const std::string t = m_.Full(path);
  const FakeFile* f = File(t);
  // A hidden or system file is rewritten and stays so.
  if (f && (f->InUse || f->Locked)) return {nullptr, Fail(kErrorSharingViolation).error};
  if (f && (f->Attributes & kAttrReadOnly)) return {nullptr, Fail(kErrorAccessDenied).error};
  if (const uint32_t e = f ? WriteRefusal(t) : NewNameRefusal(t)) return {nullptr, Fail(e).error};
  // The file is entered with empty content at open; each WriteLine then appends to it.
  AddFile(t, "");
  return {std::make_unique<FakeLineWriter>(*this, t), 0};
}

FileDone FakeFiles::AppendLine(const std::string& path, const std::string& text) {
  if (Injected()) return Fail(kErrorInjected);
  const std::string t = m_.Full(path);
  // A folder of that name cannot be opened for appending.
  if (HasFolder(t)) return Fail(kErrorAccessDenied);  // a folder of that name
  FakeFile* f = File(t);
  if (f && (f->InUse || f->Locked)) return Fail(kErrorSharingViolation);
  if (f && (f->Attributes & kAttrReadOnly)) return Fail(kErrorAccessDenied);
  // An existing file faces the rights check for appended data, and a new name must also pass the
  // new-name check before it is created.
  if (const uint32_t e = f ? WriteRefusal(t, true) : NewNameRefusal(t)) return Fail(e);
  if (!f) {
    if (const uint32_t e = WriteRefusal(t, true)) return Fail(e);
    f = &AddFile(t, "");
  }
  f->Content += text + "\r\n";
  return {};
}

// Only works out the code: unlike the other operations it does not record it through Fail.
// Read-only and rights are checked before in-use and lock.
uint32_t FakeFiles::WriteOpenError(const std::string& path) {
  const FakeFile* f = File(path);
  if (!f) return kErrorFileNotFound;
  if ((f->Attributes & kAttrReadOnly) || m_.RightsRefuse(path)) return kErrorAccessDenied;
  if (f->InUse || f->Locked) return kErrorSharingViolation;
  return 0;
}

bool FakeFiles::OnNetworkDrive(const std::string& path) {
  // A path starting with "\\" is always on the network; otherwise only drives listed in
  // networkDrives, such as "X:", count.
  if (path.rfind("\\\\", 0) == 0) return true;
  return path.size() >= 2 && path[1] == ':' && networkDrives.count(Upper(path.substr(0, 2)));
}

std::string FakeFiles::ShortPath(const std::string& path) {
  const std::string full = m_.Full(path);
  // A path naming nothing is returned unchanged, not in full form.
  if (!HasFile(full) && !HasFolder(full)) return path;
  std::string out;
  size_t start = 0;
  for (;;) {
    const size_t end = full.find('\\', start);
    const std::string part = full.substr(start, end == std::string::npos ? end : end - start);
    // The first part (the drive, such as "C:") is kept and every later part is shortened, so
    // "C:\Program Files\App" gives "C:\PROGRA~1\App".
    out += start == 0 ? part : ShortName(part);
    if (end == std::string::npos) return out;
    out += '\\';
    start = end + 1;
  }
}

}  // namespace ordovan::sim
