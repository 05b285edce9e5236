/*
 * Keeps the in-memory machine's files and folders and decides which writes it refuses. Every
 * lookup goes through Full and Upper, so relative and differently cased spellings meet the same
 * entry. WriteRefusal joins the token's rights with writeRules, and DiskFull looks only at the
 * full-disk rules.
 */
#include "sim/FileStore.h"

#include <stdexcept>

#include "sim/FakeMachine.h"

namespace ordovan::sim {

void FileStore::AddFolder(const std::string& path) {
  std::string f = m_.Full(path);
  std::string acc;
  size_t start = 0;
  while (start <= f.size()) {
    size_t e = f.find('\\', start);
    if (e == std::string::npos) e = f.size();
    acc = f.substr(0, e);
    if (acc.size() == 2) acc += "\\";
    // emplace keeps the spelling a folder was first made with.
    if (!acc.empty()) folders.emplace(Upper(acc), acc);
    start = e + 1;
  }
}

FakeFile& FileStore::AddFile(const std::string& path, const std::string& content) {
  std::string f = m_.Full(path);
  AddFolder(ParentOf(f).size() == 2 ? ParentOf(f) + "\\" : ParentOf(f));
  // An existing file here keeps its attributes, flags and version resource; only Content and Path
  // are replaced.
  FakeFile& file = files[Upper(f)];
  file.Content = content;
  file.Path = f;
  return file;
}

void FileStore::AddVersionedFile(const std::string& path, uint16_t major, uint16_t minor,
                                 uint16_t build, uint16_t revision, const std::string& content) {
  AddFile(path, content).VersionResource = MakeVersionResource(major, minor, build, revision);
}

bool FileStore::HasFile(const std::string& path) const {
  return files.count(Upper(m_.Full(path))) > 0;
}

bool FileStore::HasFolder(const std::string& path) const {
  return folders.count(Upper(m_.Full(path))) > 0;
}

FakeFile* FileStore::File(const std::string& path) {
  auto it = files.find(Upper(m_.Full(path)));
  return it == files.end() ? nullptr : &it->second;
}

const FakeFile* FileStore::File(const std::string& path) const {
  auto it = files.find(Upper(m_.Full(path)));
  return it == files.end() ? nullptr : &it->second;
}

std::string FileStore::Content(const std::string& path) const {
  const FakeFile* f = File(path);
  // Unlike File, a missing file throws.
  if (!f) throw std::runtime_error("no file " + path);
  return f->Content;
}

std::vector<std::string> FileStore::List(const std::string& folder) const {
  std::string f = Upper(m_.Full(folder));
  if (f.back() == '\\') f.pop_back();
  std::vector<std::string> out;
  for (const auto& [key, name] : folders)
    if (Upper(ParentOf(key)) == f && key != f + "\\") out.push_back(NameOf(name));
  for (const auto& [key, file] : files)
    if (ParentOf(key) == f) out.push_back(NameOf(file.Path.empty() ? key : file.Path));
  return out;
}

void FileStore::Place(const std::string& target, FakeFile file) {
  file.Path = target;
  // Any file already at target is replaced entirely.
  files[Upper(target)] = std::move(file);
}

void FileStore::RefuseWritesBelow(const std::string& folder, uint32_t error) {
  writeRules.push_back({Upper(m_.Full(folder)), error, false});
}

void FileStore::RefuseNewFilesIn(const std::string& folder) {
  writeRules.push_back({Upper(m_.Full(folder)), kErrorAccessDenied, true});
}

uint32_t FileStore::WriteRefusal(const std::string& path, bool newData) const {
  if (m_.RightsRefuse(path)) return kErrorAccessDenied;
  const std::string p = Upper(m_.Full(path));
  std::string parent = ParentOf(p);
  // A file at a drive root such as C:\X compares its parent as C:\.
  if (parent.size() == 2) parent += "\\";
  // The first matching rule in order wins, so the order of the Refuse calls decides the error.
  // RefuseNewFilesIn(C:\IN) refuses C:\IN\A.TXT but not C:\IN\SUB\A.TXT.
  for (const WriteRule& rule : writeRules) {
    if (rule.Error == kErrorDiskFull && !newData) continue;
    if (rule.DirectlyIn ? parent == rule.Folder : AtOrBelow(p, rule.Folder)) return rule.Error;
  }
  return 0;
}

bool FileStore::DiskFull(const std::string& path) const {
  const std::string p = Upper(m_.Full(path));
  // The token's rights and the other rules play no part here.
  for (const WriteRule& rule : writeRules)
    if (rule.Error == kErrorDiskFull && !rule.DirectlyIn && AtOrBelow(p, rule.Folder)) return true;
  return false;
}

}  // namespace ordovan::sim
