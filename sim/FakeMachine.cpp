#include "sim/FakeMachine.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace ordovan::sim {

bool NextLine(const std::string& text, size_t& pos, std::string& line) {
  if (pos >= text.size()) return false;
  size_t e = text.find_first_of("\r\n", pos);
  if (e == std::string::npos) e = text.size();
  line = text.substr(pos, e - pos);
  pos = e + 1;
  if (e < text.size() && text[e] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
  return true;
}

namespace {

void PutU16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
void PutU32(std::string& out, uint32_t v) {
  PutU16(out, static_cast<uint16_t>(v & 0xFFFF));
  PutU16(out, static_cast<uint16_t>(v >> 16));
}
uint16_t GetU16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8));
}

constexpr uint32_t kMaximumAllowed = 0x02000000;
// KEY_SET_VALUE, KEY_CREATE_SUB_KEY, KEY_CREATE_LINK, DELETE, WRITE_DAC,
// WRITE_OWNER, GENERIC_ALL, GENERIC_WRITE.
constexpr uint32_t kKeyWriteBits = 0x2 | 0x4 | 0x20 | 0x10000 | 0x40000 | 0x80000 | 0x10000000 |
                                   0x40000000;

// Folder part of a full path ("C:\A\B.TXT" -> "C:\A"; "C:\A" -> "C:").
std::string ParentOf(const std::string& full) {
  size_t p = full.find_last_of('\\');
  if (p == std::string::npos) return "";
  return full.substr(0, p);
}

std::string NameOf(const std::string& full) {
  size_t p = full.find_last_of('\\');
  return p == std::string::npos ? full : full.substr(p + 1);
}

bool WildMatch(const char* pat, const char* s) {
  if (*pat == 0) return *s == 0;
  if (*pat == '*') return WildMatch(pat + 1, s) || (*s && WildMatch(pat, s + 1));
  if (*s == 0) return false;
  if (*pat == '?' || *pat == *s) return WildMatch(pat + 1, s + 1);
  return false;
}

// Code page 1250: the Unicode code point of each byte from 0x80 on (0 where
// the byte has none).
constexpr uint16_t kCp1250High[128] = {
      0x20AC, 0,      0x201A, 0,      0x201E, 0x2026, 0x2020, 0x2021, 0,      0x2030, 0x0160,
      0x2039, 0x015A, 0x0164, 0x017D, 0x0179, 0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0,      0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0,
      0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB,
      0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6,
      0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1,
      0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A,
      0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
      0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2,
      0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED,
      0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159,
      0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};

// Unicode code point -> code page 1250 byte; false when the code page has
// no byte for it.
bool FindCp1250Byte(uint32_t cp, unsigned char& byte) {
  if (cp < 0x80) {
    byte = static_cast<unsigned char>(cp);
    return true;
  }
  for (int i = 0; i < 128; ++i)
    if (kCp1250High[i] == cp) {
      byte = static_cast<unsigned char>(0x80 + i);
      return true;
    }
  return false;
}

// Unicode code point -> code page 1250 byte, '?' when not representable
// (WideCharToMultiByte's default character).
unsigned char ToCp1250(uint32_t cp) {
  unsigned char byte = 0;
  return FindCp1250Byte(cp, byte) ? byte : '?';
}

// Upper case of a letter of the Latin-1 and Latin Extended-A blocks, the
// letters that code page 1250 holds; other code points stay.
uint32_t UnicodeUpper(uint32_t cp) {
  if (cp >= 'a' && cp <= 'z') return cp - 0x20;
  if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 0x20;
  // Latin Extended-A pairs its letters upper, lower, except in the runs
  // U+0139..U+0148 and U+0179..U+017E, which start with a lone letter.
  const bool lowerIsOdd = (cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177);
  const bool lowerIsEven = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
  if (lowerIsOdd && cp % 2 == 1) return cp - 1;
  if (lowerIsEven && cp % 2 == 0) return cp - 1;
  return cp;
}

// One byte upper-cased as Windows does for an ANSI text (CharUpperBuffA):
// through the code page to Unicode, the letter's upper case, and back; a
// byte whose upper case the code page lacks stays.
char UpperByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  const uint32_t cp = byte < 0x80 ? byte : kCp1250High[byte - 0x80];
  if (cp == 0) return c;
  const uint32_t upper = UnicodeUpper(cp);
  if (upper == cp) return c;
  unsigned char back = 0;
  return FindCp1250Byte(upper, back) ? static_cast<char>(back) : c;
}

class FakeLineReader : public LineReader {
 public:
  FakeLineReader(FakeMachine& m, std::string content) : m_(m), content_(std::move(content)) {}
  ReadResult ReadLine(std::string& line) override {
    if (m_.Fails()) return ReadResult::Error;
    return NextLine(content_, pos_, line) ? ReadResult::Line : ReadResult::End;
  }

 private:
  FakeMachine& m_;
  std::string content_;
  size_t pos_ = 0;
};

class FakeLineWriter : public LineWriter {
 public:
  FakeLineWriter(FakeMachine& m, std::string key) : m_(m), key_(std::move(key)) {}
  bool WriteLine(const std::string& text) override {
    if (closed_ || m_.Fails()) return false;
    auto it = m_.files.find(key_);
    if (it == m_.files.end()) return false;
    if (m_.DiskFull(key_)) return (m_.lastError = kErrorDiskFull), false;
    it->second.Content += text + "\r\n";
    return true;
  }
  bool Close() override {
    if (closed_) return true;
    closed_ = true;
    return !m_.Fails();
  }

 private:
  FakeMachine& m_;
  std::string key_;
  bool closed_ = false;
};

class FakeBlockReader : public BlockReader {
 public:
  FakeBlockReader(FakeMachine& m, std::string content) : m_(m), content_(std::move(content)) {}
  bool Read(char* buffer, uint32_t n) override {
    if (m_.Fails()) return false;
    if (pos_ + n > content_.size()) return false;
    std::memcpy(buffer, content_.data() + pos_, n);
    pos_ += n;
    return true;
  }

 private:
  FakeMachine& m_;
  std::string content_;
  size_t pos_ = 0;
};

}  // namespace

std::string Upper(const std::string& s) {
  // Every name lookup folds: each byte's upper case is worked out once.
  static const std::array<char, 256> upper = [] {
    std::array<char, 256> table{};
    for (int b = 0; b < 256; ++b) table[b] = UpperByte(static_cast<char>(b));
    return table;
  }();
  std::string out = s;
  for (char& c : out) c = upper[static_cast<unsigned char>(c)];
  return out;
}

std::vector<std::string> ReaderLines(const std::string& content) {
  std::vector<std::string> out;
  size_t pos = 0;
  std::string line;
  while (NextLine(content, pos, line)) out.push_back(line);
  return out;
}

std::string Cp1250(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    uint32_t cp;
    int len;
    if (c < 0x80) { cp = c; len = 1; }
    else if ((c >> 5) == 6) { cp = c & 0x1F; len = 2; }
    else if ((c >> 4) == 14) { cp = c & 0x0F; len = 3; }
    else { cp = c & 0x07; len = 4; }
    for (int k = 1; k < len && i + k < utf8.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out.push_back(static_cast<char>(ToCp1250(cp)));
    i += len;
  }
  return out;
}

std::string MakeVersionResource(uint16_t major, uint16_t minor, uint16_t build, uint16_t revision) {
  // VS_VERSIONINFO: wLength, wValueLength, wType, "VS_VERSION_INFO" UTF-16,
  // padding to 32 bits, then VS_FIXEDFILEINFO.
  std::string key;
  for (char c : std::string("VS_VERSION_INFO")) PutU16(key, static_cast<uint16_t>(c));
  PutU16(key, 0);
  std::string block;
  PutU16(block, 0);   // wLength, fixed below
  PutU16(block, 52);  // wValueLength
  PutU16(block, 0);   // wType: binary
  block += key;
  while (block.size() % 4) block.push_back('\0');
  PutU32(block, 0xFEEF04BDu);
  PutU32(block, 0x00010000u);
  PutU32(block, (static_cast<uint32_t>(major) << 16) | minor);
  PutU32(block, (static_cast<uint32_t>(build) << 16) | revision);
  PutU32(block, (static_cast<uint32_t>(major) << 16) | minor);
  PutU32(block, (static_cast<uint32_t>(build) << 16) | revision);
  for (int i = 0; i < 7; ++i) PutU32(block, 0);
  block[0] = static_cast<char>(block.size() & 0xFF);
  block[1] = static_cast<char>(block.size() >> 8);
  return block;
}

FakeMachine::FakeMachine() {
  SetOs(2, 5, 1, "Service Pack 3");
  AddFolder("C:\\WINDOWS\\system32");
  AddFolder("C:\\Program Files\\Common Files");
  AddFolder("C:\\PROD\\APP\\INSTALL");
  SetReg(kHkeyLocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "CommonFilesDir",
         "C:\\Program Files\\Common Files");
  const std::string sf = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  SetReg(kHkeyLocalMachine, sf, "Common Programs", programsFolderCommon);
  SetReg(kHkeyLocalMachine, sf, "Common DeskTop",
         "C:\\Documents and Settings\\All Users\\Desktop");
  SetReg(kHkeyCurrentUser, sf, "Programs", programsFolderPrivate);
  SetReg(kHkeyCurrentUser, sf, "Desktop", "C:\\WINDOWS\\Desktop");
  currentFolder = "C:\\PROD\\APP";
}

Platform FakeMachine::platform() {
  return Platform{*this, *this, *this, *this, *this, *this, *this, *this, *this};
}

bool FakeMachine::Fails() {
  ++calls;
  if (calls == killAt) throw ProcessKilled{calls};
  return calls == failAt;
}

bool FakeMachine::DiskFull(const std::string& path) const {
  const std::string p = Upper(Full(path));
  for (const std::string& folder : fullFolders) {
    const std::string f = Upper(Full(folder));
    if (p.size() > f.size() && p.compare(0, f.size(), f) == 0 && p[f.size()] == '\\') return true;
  }
  return false;
}

LockResult FakeMachine::AcquireRepairLock(const std::string& name, uint32_t timeoutMs) {
  lockRequests.emplace_back(name, timeoutMs);
  if (repairLockHeld) return LockResult::Acquired;
  if (repairLockFails) return LockResult::Failed;
  if (repairLockSquatted) return LockResult::TimedOut;
  if (!repairLockBusy) {
    repairLockHeld = true;
    return LockResult::Acquired;
  }
  if (keptPastTimeout && timeoutMs != kWaitForever) return LockResult::TimedOut;
  repairLockBusy = false;
  if (whileWaitingForLock) {
    std::function<void()> holder = std::move(whileWaitingForLock);
    whileWaitingForLock = nullptr;
    holder();
  }
  repairLockHeld = true;
  return LockResult::AcquiredAfterWait;
}

void FakeMachine::ReleaseRepairLock() {
  if (repairLockHeld) ++lockReleases;
  repairLockHeld = false;
}

std::string FakeMachine::FolderIdentity(const std::string& path) {
  ++folderIdentityReads;
  if (folderIdentityUnreadable) return "";
  // The folder a spelling stands for, then its place as its "file index".
  std::string folder = Upper(path);
  while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  for (const auto& [spelling, real] : folderSpellings) {
    if (folder.compare(0, spelling.size(), spelling) == 0 &&
        (folder.size() == spelling.size() || folder[spelling.size()] == '\\')) {
      folder = real + folder.substr(spelling.size());
      break;
    }
  }
  return "1E2F-3A4B:" + folder;
}

bool FakeMachine::ClaimRunMark(const std::string& name) {
  if (otherRunMarks.count(name)) return false;
  ownRunMark = name;
  return true;
}

bool FakeMachine::RunMarkAlive(const std::string& name) { return otherRunMarks.count(name) > 0; }

LockResult FakeMachine::AcquireSharedListsLock(const std::string& name, uint32_t) {
  sharedListsRequests.push_back(name);
  if (sharedListsBusy) return LockResult::TimedOut;
  ++sharedListsDepth;
  return LockResult::Acquired;
}

void FakeMachine::ReleaseSharedListsLock() {
  if (sharedListsDepth > 0) --sharedListsDepth;
}

void FakeMachine::SetOs(int32_t platformId, int32_t major, int32_t minor, const std::string& csd) {
  os_.PlatformId = platformId;
  os_.MajorVersion = major;
  os_.MinorVersion = minor;
  os_.BuildNumber = 1000;
  os_.ServicePackText = csd;
  versionFails_ = false;
}

// ------------------------------------------------------------------ system

bool FakeMachine::GetVersionExA(OsVersionRecord& out) {
  if (versionFails_ || Fails()) return false;
  out = os_;
  return true;
}

int32_t FakeMachine::GetWindowsDirectoryA(std::string& buffer) {
  buffer.assign(255, ' ');
  if (windowsDirFails || Fails()) return 0;
  std::memcpy(buffer.data(), windowsDir.c_str(), windowsDir.size() + 1);
  return static_cast<int32_t>(windowsDir.size());
}

int32_t FakeMachine::GetSystemDirectoryA(std::string& buffer) {
  buffer.assign(255, ' ');
  if (windowsDirFails || Fails()) return 0;
  std::memcpy(buffer.data(), systemDir.c_str(), systemDir.size() + 1);
  return static_cast<int32_t>(systemDir.size());
}

// ------------------------------------------------------------------- files

std::string FakeMachine::Full(const std::string& path) const {
  return FollowLinks(Normalized(path));
}

std::string FakeMachine::FollowLinks(const std::string& full) const {
  std::string r = full;
  // A link may lead through another; a loop ends after a few rounds.
  for (int round = 0; round < 8 && !links.empty(); ++round) {
    const std::string upper = Upper(r);
    bool followed = false;
    for (const auto& [link, target] : links) {
      const std::string l = Upper(Normalized(link));
      if (upper == l || (upper.size() > l.size() && upper.compare(0, l.size(), l) == 0 &&
                         upper[l.size()] == '\\')) {
        r = Normalized(target) + r.substr(l.size());
        followed = true;
        break;
      }
    }
    if (!followed) break;
  }
  return r;
}

std::string FakeMachine::Normalized(const std::string& path) const {
  std::string p = path;
  for (char& c : p)
    if (c == '/') c = '\\';
  if (!(p.size() >= 2 && p[1] == ':')) {
    std::string base = currentFolder;
    if (!base.empty() && base.back() != '\\') base += '\\';
    p = base + p;
  }
  // fold "." and ".." and doubled separators
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= p.size()) {
    size_t e = p.find('\\', start);
    if (e == std::string::npos) e = p.size();
    std::string part = p.substr(start, e - start);
    if (part == "..") {
      if (parts.size() > 1) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = e + 1;
  }
  std::string r;
  for (size_t i = 0; i < parts.size(); ++i) r += (i ? "\\" : "") + parts[i];
  if (parts.size() == 1) r += "\\";
  return r;
}

bool FakeMachine::WriteDenied(const std::string& path) const {
  if (!standardUser || !Nt()) return false;
  const std::string p = Upper(Full(path));
  for (const std::string& folder : adminFolders) {
    const std::string f = Upper(Full(folder));
    if (p == f || (p.size() > f.size() && p.compare(0, f.size(), f) == 0 && p[f.size()] == '\\'))
      return true;
  }
  return false;
}

bool FakeMachine::CanWriteIn(const std::string& fullPath) const {
  if (readOnlyFolders || WriteDenied(fullPath)) return false;
  std::string parent = Upper(ParentOf(fullPath));
  if (parent.size() == 2) parent += "\\";
  if (unwritableFolders.count(parent)) return false;
  return HasFolder(parent);
}

void FakeMachine::AddFolder(const std::string& path) {
  std::string f = Full(path);
  std::string acc;
  size_t start = 0;
  while (start <= f.size()) {
    size_t e = f.find('\\', start);
    if (e == std::string::npos) e = f.size();
    acc = f.substr(0, e);
    if (acc.size() == 2) acc += "\\";
    if (!acc.empty()) folders.emplace(Upper(acc), acc);
    start = e + 1;
  }
}

FakeFile& FakeMachine::AddFile(const std::string& path, const std::string& content) {
  std::string f = Full(path);
  AddFolder(ParentOf(f).size() == 2 ? ParentOf(f) + "\\" : ParentOf(f));
  FakeFile& file = files[Upper(f)];
  file.Content = content;
  folders.emplace(Upper(f) + "\x01name", f);  // remembers the name's letters
  return file;
}

void FakeMachine::AddVersionedFile(const std::string& path, uint16_t major, uint16_t minor,
                                   uint16_t build, uint16_t revision, const std::string& content) {
  AddFile(path, content).VersionResource = MakeVersionResource(major, minor, build, revision);
}

bool FakeMachine::HasFile(const std::string& path) const { return files.count(Upper(Full(path))) > 0; }

bool FakeMachine::HasFolder(const std::string& path) const {
  std::string f = Upper(Full(path));
  return folders.count(f) > 0;
}

FakeFile* FakeMachine::File(const std::string& path) {
  auto it = files.find(Upper(Full(path)));
  return it == files.end() ? nullptr : &it->second;
}

std::string FakeMachine::Content(const std::string& path) const {
  auto it = files.find(Upper(Full(path)));
  if (it == files.end()) throw std::runtime_error("no file " + path);
  return it->second.Content;
}

std::vector<std::string> FakeMachine::List(const std::string& folder) const {
  std::string f = Upper(Full(folder));
  if (f.back() == '\\') f.pop_back();
  std::vector<std::string> out;
  for (const auto& [key, name] : folders) {
    if (key.find('\x01') != std::string::npos) continue;
    if (Upper(ParentOf(key)) == f && key != f + "\\") out.push_back(NameOf(name));
  }
  for (const auto& [key, file] : files) {
    if (ParentOf(key) == f) {
      auto it = folders.find(key + "\x01name");
      out.push_back(NameOf(it != folders.end() ? it->second : key));
    }
  }
  return out;
}

std::vector<FoundFile> FakeMachine::Find(const std::string& pattern) {
  std::vector<FoundFile> out;
  if (Fails()) return out;
  // The search follows the links above what it looks for, never the last
  // name: a link is found as itself.
  const std::string n = Normalized(pattern);
  std::string parent = Upper(FollowLinks(ParentOf(n)));
  std::string pat = Upper(NameOf(n));
  for (const auto& [link, target] : links) {
    const std::string l = Normalized(link);
    if (Upper(FollowLinks(ParentOf(l))) != parent) continue;
    if (!WildMatch(pat.c_str(), Upper(NameOf(l)).c_str())) continue;
    out.push_back({NameOf(l), kAttrDirectory | kAttrReparsePoint});
  }
  for (const auto& [key, file] : files) {
    if (ParentOf(key) != parent) continue;
    if (!WildMatch(pat.c_str(), NameOf(key).c_str())) continue;
    auto it = folders.find(key + "\x01name");
    out.push_back({NameOf(it != folders.end() ? it->second : key), file.Attributes});
  }
  for (const auto& [key, name] : folders) {
    if (key.find('\x01') != std::string::npos) continue;
    if (Upper(ParentOf(key)) != parent || key.size() <= 3) continue;
    if (links.count(name) || links.count(key)) continue;
    if (!WildMatch(pat.c_str(), NameOf(key).c_str())) continue;
    out.push_back({NameOf(name), kAttrDirectory});
  }
  return out;
}

std::optional<int64_t> FakeMachine::FileLength(const std::string& path) {
  if (Fails()) return std::nullopt;
  FakeFile* f = File(path);
  if (!f) return std::nullopt;
  return static_cast<int64_t>(f->Content.size());
}

std::optional<LocalTime> FakeMachine::LastWriteTime(const std::string& path) {
  if (Fails()) return std::nullopt;
  FakeFile* f = File(path);
  if (!f) return std::nullopt;
  return f->LastWrite;
}

bool FakeMachine::SetAttributes(const std::string& path, uint32_t attributes) {
  if (Fails()) return false;
  FakeFile* f = File(path);
  if (!f || WriteDenied(path)) return false;
  f->Attributes = attributes & ~kAttrNormal;
  return true;
}

bool FakeMachine::CreateFolder(const std::string& path) {
  lastError = 0;
  if (Fails()) return false;
  std::string f = Full(path);
  if (f.size() <= 3) return false;  // a drive
  if (HasFolder(f) || files.count(Upper(f))) return false;
  if (DeniedForRights(f)) return (lastError = kErrorAccessDenied), false;
  if (!CanWriteIn(f)) return false;
  folders.emplace(Upper(f), f);
  return true;
}

bool FakeMachine::SetCurrentFolder(const std::string& path) {
  if (Fails()) return false;
  std::string f = Full(path);
  if (!HasFolder(f)) return false;
  currentFolder = f;
  return true;
}

bool FakeMachine::DeleteFile(const std::string& path) {
  if (Fails()) return false;
  if (refuse)
    if (const uint32_t e = refuse("DeleteFile", path)) return (lastError = e), false;
  std::string key = Upper(Full(path));
  auto it = files.find(key);
  if (it == files.end() || it->second.InUse || it->second.Locked ||
      (it->second.Attributes & kAttrReadOnly))
    return false;
  if (readOnlyFolders) return false;
  if (WriteDenied(path) || DeniedForRights(path)) return (lastError = kErrorAccessDenied), false;
  files.erase(it);
  folders.erase(key + "\x01name");
  shortcuts.erase(key);
  return true;
}

bool FakeMachine::CopyFile(const std::string& source, const std::string& target, bool failIfExists) {
  lastError = 0;
  if (beforeCopy) beforeCopy(source);
  if (calls + 1 == killAt) {
    // Killed mid-way: the target holds the first half of the bytes.
    FakeFile* src = File(source);
    FakeFile* dst = File(target);
    if (src && !src->Locked && CanWriteIn(Full(target)) && !(dst && (failIfExists || dst->InUse)))
      AddFile(target, src->Content.substr(0, src->Content.size() / 2));
  }
  if (Fails()) return false;
  if (refuse)
    if (const uint32_t e = refuse("CopyFile", target)) return (lastError = e), false;
  FakeFile* src = File(source);
  if (!src || src->Locked) return false;
  std::string t = Full(target);
  if (!CanWriteIn(t)) {
    // A missing folder: ERROR_PATH_NOT_FOUND; one that refuses new files:
    // access denied.
    lastError = HasFolder(ParentOf(t)) || WriteDenied(t) ? kErrorAccessDenied : 3;
    return false;
  }
  FakeFile* dst = File(t);
  if (dst && failIfExists) return (lastError = 80), false;  // ERROR_FILE_EXISTS
  if (dst && (dst->InUse || dst->Locked)) return (lastError = kErrorSharingViolation), false;
  if (dst && (dst->Attributes & (kAttrReadOnly | kAttrHidden)))
    return (lastError = kErrorAccessDenied), false;
  if (DeniedForRights(t)) return (lastError = kErrorAccessDenied), false;
  if (DiskFull(t) && !src->Content.empty()) return (lastError = kErrorDiskFull), false;
  FakeFile copy = *src;
  copy.InUse = false;
  copy.Locked = false;
  copy.Attributes = src->Attributes | kAttrArchive;
  files[Upper(t)] = copy;
  folders[Upper(t) + "\x01name"] = t;
  auto sc = shortcuts.find(Upper(Full(source)));
  if (sc != shortcuts.end()) {
    ShortcutInfo info = sc->second;
    info.LinkFile = t;
    shortcuts[Upper(t)] = info;
  }
  return true;
}

bool FakeMachine::MoveFileEx(const std::string& source, const std::string& target, uint32_t flags) {
  lastError = 0;
  if (Fails()) return false;
  // Windows 95, 98 and Me: a stub.
  if (!Nt()) return (lastError = kErrorCallNotImplemented), false;
  if (flags & kMoveFileDelayUntilReboot) {
    // Recorded below HKEY_LOCAL_MACHINE: administrators only.
    if ((standardUser && Nt()) || limitedToken) return (lastError = kErrorAccessDenied), false;
    delayedMoves.push_back({source, target, flags});
    // Where Windows keeps them: pairs of names, "!" for a replacing move.
    const std::string key = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
    std::string value;
    if (const auto old = GetReg(kHkeyLocalMachine, key, "PendingFileRenameOperations"))
      value = old->Data;
    if (!value.empty() && value.back() == '\0') value.pop_back();
    value += "\\??\\" + Full(source) + '\0';
    value += std::string((flags & kMoveFileReplaceExisting) ? "!" : "") + "\\??\\" + Full(target) + '\0';
    value += '\0';
    SetRegBytes(kHkeyLocalMachine, key, "PendingFileRenameOperations", 7, value);
    return true;
  }
  if (refuse)
    if (const uint32_t e = refuse("MoveFileEx", target)) return (lastError = e), false;
  return Rename(source, target, (flags & kMoveFileReplaceExisting) != 0);
}

bool FakeMachine::MoveFile(const std::string& source, const std::string& target) {
  lastError = 0;
  if (Fails()) return false;
  if (refuse)
    if (const uint32_t e = refuse("MoveFile", target)) return (lastError = e), false;
  return Rename(source, target, false);
}

uint32_t FakeMachine::WriteOpenError(const std::string& path) {
  const FakeFile* f = File(path);
  if (!f) return 2;  // ERROR_FILE_NOT_FOUND
  if ((f->Attributes & kAttrReadOnly) || WriteDenied(path) || DeniedForRights(path))
    return kErrorAccessDenied;
  if (f->InUse || f->Locked) return kErrorSharingViolation;
  return 0;
}

bool FakeMachine::OnNetworkDrive(const std::string& path) {
  if (path.rfind("\\\\", 0) == 0) return true;
  return path.size() >= 2 && path[1] == ':' && networkDrives.count(Upper(path.substr(0, 2)));
}

namespace {

// A name that fits 8.3 as it is keeps its spelling.
bool FitsEightThree(const std::string& name) {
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
  for (size_t i = 0; i < (dot == std::string::npos ? name.size() : dot) && base.size() < 6; ++i)
    if (name[i] != ' ' && name[i] != '.') base += name[i];
  if (dot != std::string::npos) ext = name.substr(dot + 1, 3);
  return Upper(base) + "~1" + (ext.empty() ? "" : "." + Upper(ext));
}

}  // namespace

std::string FakeMachine::ShortPath(const std::string& path) {
  const std::string full = Full(path);
  if (!HasFile(full) && !HasFolder(full)) return path;
  std::string out;
  size_t start = 0;
  for (;;) {
    const size_t end = full.find('\\', start);
    const std::string part = full.substr(start, end == std::string::npos ? end : end - start);
    out += start == 0 ? part : ShortName(part);
    if (end == std::string::npos) return out;
    out += '\\';
    start = end + 1;
  }
}

bool FakeMachine::Rename(const std::string& source, const std::string& target, bool replace) {
  std::string s = Upper(Full(source));
  std::string t = Full(target);
  auto it = files.find(s);
  if (it == files.end()) return (lastError = 2), false;  // ERROR_FILE_NOT_FOUND
  if (it->second.InUse || it->second.Locked) return (lastError = kErrorSharingViolation), false;
  if (!CanWriteIn(t) || WriteDenied(source) || WriteDenied(t) || DeniedForRights(t))
    return (lastError = kErrorAccessDenied), false;
  FakeFile* dst = File(t);
  if (dst && Upper(t) != s) {
    if (!replace) return (lastError = 183), false;  // ERROR_ALREADY_EXISTS
    if (dst->InUse || (dst->Attributes & kAttrReadOnly)) return (lastError = kErrorAccessDenied), false;
    if (dst->Locked) return (lastError = kErrorSharingViolation), false;
  }
  FakeFile moved = it->second;
  files.erase(it);
  folders.erase(s + "\x01name");
  files[Upper(t)] = moved;
  folders[Upper(t) + "\x01name"] = t;
  auto sc = shortcuts.find(s);
  if (sc != shortcuts.end()) {
    ShortcutInfo info = sc->second;
    info.LinkFile = t;
    shortcuts.erase(sc);
    shortcuts[Upper(t)] = info;
  }
  return true;
}

bool FakeMachine::FlushFile(const std::string& path) {
  lastError = 0;
  if (Fails()) return false;
  FakeFile* f = File(path);
  if (!f) return (lastError = 2), false;
  if (f->InUse || f->Locked) return (lastError = kErrorSharingViolation), false;
  // Opened for writing: a read-only file refuses.
  if (f->Attributes & kAttrReadOnly) return (lastError = kErrorAccessDenied), false;
  return true;
}

std::optional<std::string> FakeMachine::ReadAll(const std::string& path) {
  if (Fails()) return std::nullopt;
  FakeFile* f = File(path);
  if (!f || f->Locked) return std::nullopt;
  return f->Content;
}

std::unique_ptr<LineReader> FakeMachine::OpenForReading(const std::string& path) {
  if (Fails()) return nullptr;
  FakeFile* f = File(path);
  if (!f || f->Locked) return nullptr;
  return std::make_unique<FakeLineReader>(*this, f->Content);
}

std::unique_ptr<LineWriter> FakeMachine::OpenForWriting(const std::string& path) {
  if (Fails()) return nullptr;
  std::string t = Full(path);
  FakeFile* f = File(t);
  // A hidden or system file is rewritten and stays so.
  if (f && (f->InUse || f->Locked || (f->Attributes & kAttrReadOnly) || WriteDenied(t)))
    return nullptr;
  if (!f && !CanWriteIn(t)) return nullptr;
  if (DeniedForRights(t)) return nullptr;
  AddFile(t, "");
  return std::make_unique<FakeLineWriter>(*this, Upper(t));
}

bool FakeMachine::AppendLine(const std::string& path, const std::string& text) {
  lastError = 0;
  if (Fails()) return false;
  std::string t = Full(path);
  if (HasFolder(t)) return (lastError = kErrorAccessDenied), false;  // a folder of that name
  FakeFile* f = File(t);
  if (f && (f->InUse || f->Locked || (f->Attributes & kAttrReadOnly) || WriteDenied(t)))
    return false;
  if (DeniedForRights(t)) return false;
  if (DiskFull(t)) return (lastError = kErrorDiskFull), false;
  if (!f) {
    if (!CanWriteIn(t)) return (lastError = HasFolder(ParentOf(t)) ? 0 : kErrorPathNotFound), false;
    f = &AddFile(t, "");
  }
  f->Content += text + "\r\n";
  return true;
}

std::unique_ptr<BlockReader> FakeMachine::OpenBinary(const std::string& path) {
  if (Fails()) return nullptr;
  FakeFile* f = File(path);
  if (!f || f->Locked) return nullptr;
  return std::make_unique<FakeBlockReader>(*this, f->Content);
}

// ---------------------------------------------------------------- registry

std::string FakeMachine::KeyPath(RegKey root, const std::string& sub) const {
  std::string base;
  if (root == kHkeyLocalMachine) base = "HKLM";
  else if (root == kHkeyCurrentUser) base = "HKCU";
  else {
    auto it = openKeys_.find(root);
    if (it == openKeys_.end()) return "";
    base = it->second;
  }
  std::string s = sub;
  while (!s.empty() && s.back() == '\\') s.pop_back();
  return Upper(s.empty() ? base : base + "\\" + s);
}

void FakeMachine::SetReg(RegKey root, const std::string& key, const std::string& name,
                         const std::string& value, uint32_t type) {
  std::string path = KeyPath(root, key);
  // every level exists
  for (size_t p = path.find('\\'); p != std::string::npos; p = path.find('\\', p + 1))
    keys_[path.substr(0, p)];
  std::string data = value;
  if (type == kRegSz || type == kRegExpandSz) data.push_back('\0');
  keys_[path].values[Upper(name)] = {name, RegValue{type, data}};
}

void FakeMachine::SetRegBytes(RegKey root, const std::string& key, const std::string& name,
                              uint32_t type, const std::string& bytes) {
  std::string path = KeyPath(root, key);
  for (size_t p = path.find('\\'); p != std::string::npos; p = path.find('\\', p + 1))
    keys_[path.substr(0, p)];
  keys_[path].values[Upper(name)] = {name, RegValue{type, bytes}};
}

bool FakeMachine::RegistryWriteDenied(const std::string& keyPath) const {
  for (const std::string& denied : deniedKeys)
    if (keyPath == denied || keyPath.rfind(denied + "\\", 0) == 0) return true;
  return standardUser && Nt() && (keyPath == "HKLM" || keyPath.rfind("HKLM\\", 0) == 0);
}

void FakeMachine::SetRegDword(RegKey root, const std::string& key, const std::string& name,
                              uint32_t value) {
  std::string data;
  PutU32(data, value);
  std::string path = KeyPath(root, key);
  keys_[path].values[Upper(name)] = {name, RegValue{kRegDword, data}};
}

std::optional<RegValue> FakeMachine::GetReg(RegKey root, const std::string& key,
                                            const std::string& name) const {
  auto k = keys_.find(KeyPath(root, key));
  if (k == keys_.end()) return std::nullopt;
  auto v = k->second.values.find(Upper(name));
  if (v == k->second.values.end()) return std::nullopt;
  return v->second.second;
}

bool FakeMachine::HasKey(RegKey root, const std::string& key) const {
  return keys_.count(KeyPath(root, key)) > 0;
}

// RegOpenKeyA asks for the most it may have: a standard user gets HKLM
// for reading only.
int32_t FakeMachine::RegOpenKeyA(RegKey root, const std::string& subKey, RegKey& out) {
  return RegOpenKeyExA(root, subKey, kMaximumAllowed, out);
}

int32_t FakeMachine::RegOpenKeyExA(RegKey root, const std::string& subKey, uint32_t access,
                                   RegKey& out) {
  if (Fails()) return 5;
  if (registryDenied) return 5;
  std::string path = KeyPath(root, subKey);
  if (path.empty() || !keys_.count(path)) return 2;
  const bool denied = RegistryWriteDenied(path);
  if (denied && access != kMaximumAllowed && (access & kKeyWriteBits)) return 5;
  out = nextHandle_++;
  openKeys_[out] = path;
  if (denied) readOnlyKeys_.insert(out);
  return 0;
}

int32_t FakeMachine::RegQueryValueExA(RegKey key, const std::string& name, uint32_t& type,
                                      std::string* data, uint32_t& size) {
  if (Fails()) return 5;
  auto h = openKeys_.find(key);
  if (h == openKeys_.end()) return 6;  // ERROR_INVALID_HANDLE
  auto& values = keys_[h->second].values;
  auto v = values.find(Upper(name));
  if (v == values.end()) return 2;
  const RegValue& value = v->second.second;
  type = value.Type;
  if (data == nullptr) {
    size = static_cast<uint32_t>(value.Data.size());
    return 0;
  }
  if (size < value.Data.size()) {
    size = static_cast<uint32_t>(value.Data.size());
    return 234;  // ERROR_MORE_DATA
  }
  *data = value.Data;
  size = static_cast<uint32_t>(value.Data.size());
  return 0;
}

int32_t FakeMachine::RegCloseKey(RegKey key) {
  if (Fails()) return 6;
  readOnlyKeys_.erase(key);
  return openKeys_.erase(key) ? 0 : 6;
}

int32_t FakeMachine::RegCreateKeyExA(RegKey root, const std::string& subKey, uint32_t, RegKey& out) {
  if (Fails()) return 5;
  if (registryDenied) return 5;
  std::string path = KeyPath(root, subKey);
  if (path.empty()) return 6;
  if (RegistryWriteDenied(path)) return 5;
  if (limitedToken && path.rfind("HKLM", 0) == 0) return 5;
  for (size_t p = path.find('\\'); p != std::string::npos; p = path.find('\\', p + 1))
    keys_[path.substr(0, p)];
  keys_[path];
  out = nextHandle_++;
  openKeys_[out] = path;
  return 0;
}

int32_t FakeMachine::RegSetValueExA(RegKey key, const std::string& name, uint32_t type,
                                    const std::string& data) {
  if (Fails()) return 5;
  auto h = openKeys_.find(key);
  if (h == openKeys_.end()) return 6;
  if (readOnlyKeys_.count(key)) return 5;
  if (limitedToken && h->second.rfind("HKLM", 0) == 0) return 5;
  keys_[h->second].values[Upper(name)] = {name, RegValue{type, data}};
  return 0;
}

// ---------------------------------------------------------------- versions

uint32_t FakeMachine::GetFileVersionInfoSizeA(const std::string& path) {
  if (Fails()) return 0;
  FakeFile* f = File(path);
  if (!f) return 0;  // a loaded DLL still gives its version resource
  return static_cast<uint32_t>(f->VersionResource.size());
}

bool FakeMachine::GetFileVersionInfoA(const std::string& path, uint32_t length, std::string& buffer) {
  if (Fails()) return false;
  FakeFile* f = File(path);
  if (!f || f->VersionResource.empty()) return false;
  buffer = f->VersionResource.substr(0, length);
  return true;
}

bool FakeMachine::VerQueryRootValue(const std::string& buffer, std::string& value) {
  if (Fails()) return false;
  if (buffer.size() < 6) return false;
  uint16_t valueLength = GetU16(buffer, 2);
  size_t at = 6;
  while (at + 1 < buffer.size() && GetU16(buffer, at) != 0) at += 2;
  at += 2;
  while (at % 4) ++at;
  if (valueLength == 0 || at + valueLength > buffer.size()) return false;
  value = buffer.substr(at, valueLength);
  return true;
}

// --------------------------------------------------------------- processes

bool FakeMachine::Start(const std::string& cmd, ShowState show) {
  if (Fails() || startFails) return false;
  started.push_back({cmd, show, currentFolder});
  return true;
}

void FakeMachine::EndProcess(int32_t code) {
  endedWith = code;
  repairLockHeld = false;  // the process's handles close
  throw ProgramEnded{code};
}

ElevationResult FakeMachine::StartElevatedAndWait(const std::string& program,
                                                  const std::string& parameters,
                                                  int32_t& exitCode) {
  elevationRequests.push_back(parameters);
  elevatedPrograms.push_back(program);
  if (elevationAnswer != ElevationResult::Done) return elevationAnswer;
  if (!elevatedRun) return ElevationResult::Failed;
  exitCode = elevatedRun(parameters);
  return ElevationResult::Done;
}

bool FakeMachine::DeniedForRights(const std::string& path) const {
  return limitedToken && AccessOf(path) != Access::Users;
}

FakeMachine::Access FakeMachine::AccessOf(const std::string& path) const {
  const std::string p = Upper(Full(path));
  auto covers = [&p](std::string f) {
    while (!f.empty() && f.back() == '\\') f.pop_back();
    return p == f ||
           (p.size() > f.size() && p.compare(0, f.size(), f) == 0 && p[f.size()] == '\\');
  };
  size_t best = 0;
  Access found = Access::Users;
  for (const std::string& folder : adminOnlyFolders)
    if (covers(Upper(folder)) && folder.size() >= best) {
      best = folder.size();
      found = Access::AdminsOnly;
    }
  for (const auto& [entry, what] : access)
    if (covers(Upper(entry)) && entry.size() >= best) {
      best = entry.size();
      found = what;
    }
  return found;
}

TokenKind FakeMachine::ProcessToken() {
  if (tokenKind) return *tokenKind;
  if (!Nt() || os_.MajorVersion < 6) return TokenKind::None;
  if (limitedToken) return TokenKind::Limited;
  return standardUser ? TokenKind::Standard : TokenKind::Full;
}

Changeable FakeMachine::UserMayChange(const std::string& path) {
  if (!HasFile(path) && !HasFolder(path)) return Changeable::Missing;
  // A token with all its rights may change anything (an administrator
  // takes what he does not own).
  if (!limitedToken) return Changeable::Yes;
  return AccessOf(path) == Access::Users ? Changeable::Yes : Changeable::No;
}

Changeable FakeMachine::OthersMayChange(const std::string& path) {
  if (!HasFile(path) && !HasFolder(path)) return Changeable::Missing;
  return AccessOf(path) == Access::AdminsOnly ? Changeable::No : Changeable::Yes;
}

namespace {
// Holding a file open for reading only is what a loaded program does to
// it: read and copied from, not written, deleted or renamed.
// The hold keeps the file it opened, wherever a link on its path points later.
class FakeHold : public FileHold {
 public:
  FakeHold(FakeMachine& m, const std::string& path) : m_(m), path_(m.Resolved(path)) {
    wasInUse_ = m_.File(path_)->InUse;
    m_.File(path_)->InUse = true;
  }
  ~FakeHold() override {
    if (FakeFile* f = m_.File(path_)) f->InUse = wasInUse_;
  }
  std::string HeldPath() override { return path_; }

 private:
  FakeMachine& m_;
  std::string path_;
  bool wasInUse_ = false;
};
}  // namespace

std::unique_ptr<FileHold> FakeMachine::HoldAgainstChange(const std::string& path) {
  FakeFile* f = File(path);
  if (!f || f->Locked) return nullptr;
  return std::make_unique<FakeHold>(*this, path);
}

namespace {
class FakeFolderHold : public FileHold {
 public:
  FakeFolderHold(FakeMachine& m, const std::string& path) : m_(m), path_(m.Resolved(path)) {
    m_.heldFolders.insert(Upper(path_));
  }
  ~FakeFolderHold() override { m_.heldFolders.erase(m_.heldFolders.find(Upper(path_))); }
  std::string HeldPath() override { return path_; }

 private:
  FakeMachine& m_;
  std::string path_;
};
}  // namespace

std::unique_ptr<FileHold> FakeMachine::HoldFolder(const std::string& path) {
  if (folderHoldFails || !HasFolder(path)) return nullptr;
  folderHoldsTaken.push_back(Resolved(path));
  return std::make_unique<FakeFolderHold>(*this, path);
}

// ----------------------------------------------------------------- toolkit

int16_t FakeMachine::DLLSelfRegister(const std::string& path) {
  dllCalls.push_back(path);
  if (Fails()) return 1;
  if (limitedToken) return 5;
  auto it = dllResults.find(path);
  if (it != dllResults.end()) return it->second;
  return standardUser && Nt() ? 5 : 0;  // the server's keys live below HKLM
}

int16_t FakeMachine::RegisterTLB(const std::string& path) {
  tlbCalls.push_back(path);
  if (Fails()) return 1;
  if (limitedToken) return 5;
  auto it = tlbResults.find(path);
  if (it != tlbResults.end()) return it->second;
  return standardUser && Nt() ? 1 : 0;
}

int32_t FakeMachine::CreateShellLink(const std::string& group, const std::string& name,
                                      const std::string& target, const std::string& arguments,
                                      bool privateGroup, const std::string& parent,
                                      const std::string& programsFolder) {
  shellLinkCalls.push_back({group, name, target, arguments, privateGroup, parent, programsFolder});
  if (Fails() || shellLinkResult == 0) return 0;
  std::string folder = programsFolder + "\\" + group;
  if (!HasFolder(folder) || WriteDenied(folder)) return 0;
  if (DeniedForRights(folder + "\\" + name + ".lnk")) return 0;
  std::string link = folder + "\\" + name + ".lnk";
  AddFile(link, "LNK:" + target);
  ShortcutInfo info;
  info.LinkFile = link;
  info.Target = target;
  info.Arguments = arguments;
  shortcuts[Upper(Full(link))] = info;
  return shellLinkResult;
}

bool FakeMachine::SfcIsFileProtected(const std::string& path, uint32_t& lastError) {
  if (protectedFiles.count(Upper(path))) {
    lastError = 0;
    return true;
  }
  lastError = Fails() ? 5 : sfcLastError;
  return false;
}

// ------------------------------------------------------------- shell links

bool FakeMachine::ReadShortcut(const std::string& linkFile, ShortcutInfo& info) {
  if (Fails()) return false;
  auto it = shortcuts.find(Upper(Full(linkFile)));
  if (it == shortcuts.end() || !HasFile(linkFile)) return false;
  info = it->second;
  info.LinkFile = linkFile;
  return true;
}

bool FakeMachine::WriteShortcut(const ShortcutInfo& info) {
  if (info.LinkFile.empty() || info.Target.empty()) return false;
  if (shortcutSaveFails || Fails()) return false;
  std::string t = Full(info.LinkFile);
  if (!CanWriteIn(t)) return false;
  FakeFile* existing = File(t);
  if (existing && (existing->Attributes & kAttrReadOnly)) return false;
  AddFile(t, "LNK:" + info.Target);
  shortcuts[Upper(t)] = info;
  return true;
}

// ----------------------------------------------------------------- windows

void FakeMachine::WindowWaits(const std::string& window) {
  if (repairLockHeld) windowsWithLockHeld.push_back(window);
  if (whileWindowOpen) whileWindowOpen(window);
}

int32_t FakeMachine::MessageBox(const std::string& text, const std::string& caption, uint32_t flags) {
  WindowWaits("message box");
  messageBoxes.push_back({text, caption, flags});
  if (messageBoxAnswers.empty()) return 1;
  int32_t a = messageBoxAnswers.front();
  messageBoxAnswers.pop_front();
  return a;
}

void FakeMachine::ShowRestartWindowModal() {
  WindowWaits("restart window");
  ++restartShown;
  boxesBeforeRestart = messageBoxes.size();
  if (pressRestartButton && onRestartExit_) onRestartExit_();
}

void FakeMachine::SetExitHandlers(std::function<void()> onCheckExit,
                                  std::function<void()> onRestartExit) {
  onCheckExit_ = std::move(onCheckExit);
  onRestartExit_ = std::move(onRestartExit);
}

void FakeMachine::RunMessageLoop() {
  WindowWaits("check window");
  messageLoopEntered = true;
  if (pressExitInLoop && onCheckExit_) onCheckExit_();
}

}  // namespace ordovan::sim
