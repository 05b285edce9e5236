#include "lint/Product.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "components/ListLine.h"
#include "core/CentralDefinition.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "lint/PeVersion.h"
#include "lint/Text.h"
#include "startup/Main.h"
#include "startup/Preparation.h"

namespace ordovan::lint {

namespace fs = std::filesystem;

namespace {

// The program's own text files larger than this are laid as stored copies.
constexpr uint64_t kTextFileLimit = 1 << 20;

std::optional<std::string> ReadBytes(const fs::path& p) {
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return std::nullopt;
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The system's version record for an OS code.
void SetOsCode(sim::FakeMachine& m, const std::string& code) {
  struct Row {
    char code;
    int32_t platform, major, minor;
    const char* csd;
  };
  static const Row rows[] = {{'1', 1, 4, 0, " B"},           {'2', 1, 4, 10, ""},
                             {'3', 1, 4, 90, ""},            {'4', 2, 4, 0, "Service Pack 6"},
                             {'5', 2, 5, 0, "Service Pack 4"}, {'6', 2, 5, 1, "Service Pack 3"},
                             {'0', 2, 6, 1, "Service Pack 1"}};
  for (const Row& r : rows)
    if (code.size() == 1 && code[0] == r.code) m.SetOs(r.platform, r.major, r.minor, r.csd);
}

}  // namespace

const std::vector<FolderEntry>& ProductFolder::List(const fs::path& folder) const {
  auto it = listings_.find(folder);
  if (it != listings_.end()) return it->second;
  std::vector<FolderEntry> entries;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    FolderEntry f;
    f.Path = e.path();
    f.Name = e.path().filename().string();
    f.IsFolder = e.is_directory(ec);
    f.IsFile = e.is_regular_file(ec);
    if (f.IsFile) f.Size = e.file_size(ec);
    entries.push_back(std::move(f));
  }
  return listings_.emplace(folder, std::move(entries)).first->second;
}

std::optional<FolderEntry> ProductFolder::Find(const std::string& relative) const {
  std::string rest = Cp1250ToUtf8(relative);
  for (char& c : rest)
    if (c == '/') c = '\\';
  std::vector<std::string> parts;
  for (size_t start = 0; start <= rest.size();) {
    size_t sep = rest.find('\\', start);
    if (sep == std::string::npos) sep = rest.size();
    parts.push_back(rest.substr(start, sep - start));
    start = sep + 1;
  }
  // Windows drops the trailing blanks and dots of a path's last part; a
  // part of nothing but those names no file.
  std::string& last = parts.back();
  if (!last.empty() && last != "." && last != "..") {
    const size_t keep = last.find_last_not_of(" .");
    if (keep == std::string::npos) return std::nullopt;
    last.resize(keep + 1);
  }
  std::error_code ec;
  FolderEntry at;
  at.Path = root_;
  at.IsFolder = fs::is_directory(root_, ec);
  for (const std::string& part : parts) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      at.Path = at.Path.parent_path();
      at.IsFolder = fs::is_directory(at.Path, ec);
      at.IsFile = false;
      continue;
    }
    if (!at.IsFolder) return std::nullopt;
    const FolderEntry* found = nullptr;
    for (const FolderEntry& e : List(at.Path)) {
      if (e.Name == part) {
        found = &e;
        break;
      }
      if (!found && EqualsNoCaseCp1250(e.Name, part)) found = &e;
    }
    if (!found) return std::nullopt;
    at = *found;
  }
  return at;
}

std::optional<fs::path> ProductFolder::Locate(const std::string& relative) const {
  const auto e = Find(relative);
  if (!e) return std::nullopt;
  return e->Path;
}

std::optional<std::string> ProductFolder::Read(const std::string& relative) const {
  const auto e = Find(relative);
  if (!e || !e->IsFile) return std::nullopt;
  return ReadBytes(e->Path);
}

// ---------------------------------------------------------------- machine

namespace {

const std::string kBackedToken("\0ordovan-lint backed file ", 26);

// Block reads of a backed file: its bytes from the disk, a block at a time.
class BackedBlockReader : public BlockReader {
 public:
  BackedBlockReader(const fs::path& disk, uint64_t length) : left_(length) {
    if (!disk.empty()) in_.open(disk, std::ios::binary);
    zeros_ = disk.empty();
  }
  bool Read(char* buffer, uint32_t n) override {
    if (n > left_) return false;
    left_ -= n;
    if (zeros_) {
      std::fill(buffer, buffer + n, '\0');
      return true;
    }
    in_.read(buffer, n);
    return in_.gcount() == static_cast<std::streamsize>(n);
  }

 private:
  std::ifstream in_;
  bool zeros_ = false;
  uint64_t left_;
};

// A stored copy read as text, split as the in-memory machine splits text.
class BackedLineReader : public LineReader {
 public:
  explicit BackedLineReader(std::string content) : content_(std::move(content)) {}
  ReadResult ReadLine(std::string& line) override {
    return sim::NextLine(content_, pos_, line) ? ReadResult::Line : ReadResult::End;
  }

 private:
  std::string content_;
  size_t pos_ = 0;
};

}  // namespace

sim::FakeFile& LintMachine::AddBackedFile(const std::string& path, const fs::path& disk,
                                           uint64_t length) {
  backings_.push_back({disk, length});
  return AddFile(path, kBackedToken + std::to_string(backings_.size() - 1));
}

const LintMachine::Backing* LintMachine::BackingOf(const std::string& path) {
  const sim::FakeFile* f = File(path);
  if (!f || f->Content.compare(0, kBackedToken.size(), kBackedToken) != 0) return nullptr;
  const size_t id = std::stoul(f->Content.substr(kBackedToken.size()));
  return id < backings_.size() ? &backings_[id] : nullptr;
}

std::optional<int64_t> LintMachine::FileLength(const std::string& path) {
  const Backing* b = BackingOf(path);
  if (!b) return FakeMachine::FileLength(path);
  if (Fails()) return std::nullopt;
  return static_cast<int64_t>(b->length);
}

std::optional<std::string> LintMachine::ReadAll(const std::string& path) {
  const Backing* b = BackingOf(path);
  if (!b) return FakeMachine::ReadAll(path);
  if (Fails() || File(path)->Locked) return std::nullopt;
  if (b->disk.empty()) return std::string(static_cast<size_t>(b->length), '\0');
  return ReadBytes(b->disk);
}

std::unique_ptr<LineReader> LintMachine::OpenForReading(const std::string& path) {
  const Backing* b = BackingOf(path);
  if (!b) return FakeMachine::OpenForReading(path);
  auto bytes = ReadAll(path);
  if (!bytes) return nullptr;
  return std::make_unique<BackedLineReader>(std::move(*bytes));
}

std::unique_ptr<BlockReader> LintMachine::OpenBinary(const std::string& path) {
  const Backing* b = BackingOf(path);
  if (!b) return FakeMachine::OpenBinary(path);
  if (Fails() || File(path)->Locked) return nullptr;
  return std::make_unique<BackedBlockReader>(b->disk, b->length);
}

Simulation::Simulation(const MachineDescription& d, const ProductFolder& product)
    : platform(m.platform()), run(platform), programFolder_(d.ProgramFolder) {
  SetOsCode(m, d.OsCode);
  m.windowsDir = d.WindowsFolder;
  m.systemDir = d.SystemFolder;
  m.modulePath = d.ProgramFolder + "\\ORDOVAN.EXE";
  m.currentFolder = d.ProgramFolder;
  m.AddFolder(d.WindowsFolder);
  m.AddFolder(d.SystemFolder);
  m.AddFolder(d.CommonFilesFolder);
  m.AddFolder(d.ProgramFolder + "\\INSTALL");
  m.AddFile(m.modulePath, "MZ");

  // The program folder's definition and its INSTALL folder. The small text
  // files come with their bytes; every other file stands for its bytes on
  // the disk, and only the stored copies the list names are opened, for a
  // few bounded reads of their version resource. A stored copy is also laid
  // under the name the list gives it when Windows would find it by that
  // name (other letter case in code page 1250, trailing blanks or dots).
  if (auto central = product.Read("KOZPONT.DEF")) m.AddFile(d.ProgramFolder + "\\KOZPONT.DEF", *central);
  const std::string install = d.ProgramFolder + "\\INSTALL\\";
  std::map<fs::path, std::vector<std::string>> named;  // stored copy -> names in the list
  if (auto list = product.Read(kComponentList)) {
    for (const std::string& line : SplitLines(*list)) {
      if (line.empty() || line[0] == ';') continue;
      ComponentLine f;
      ParseListLine(line, f);
      if (f.SourceName.empty()) continue;
      if (auto e = product.Find("INSTALL\\" + f.SourceName); e && e->IsFile)
        named[e->Path].push_back(f.SourceName);
    }
  }
  if (auto folder = product.Find("INSTALL"); folder && folder->IsFolder) {
    for (const FolderEntry& e : product.List(folder->Path)) {
      if (!e.IsFile) continue;
      const std::string name = Utf8ToCp1250(e.Name);
      const std::string upper = UpperCp1250(name);
      if (e.Size <= kTextFileLimit &&
          (upper == "INSTALL.LST" || upper == "TELEP.DEF" || upper == "KOZPONT.DEF" || upper == "ZORV.VER")) {
        if (auto bytes = ReadBytes(e.Path)) m.AddFile(install + name, *bytes);
        continue;
      }
      sim::FakeFile& f = m.AddBackedFile(install + name, e.Path, e.Size);
      auto it = named.find(e.Path);
      if (it == named.end()) continue;
      FileSource source(e.Path, e.Size);
      if (auto v = ReadPeFileVersion(source))
        f.VersionResource = sim::MakeVersionResource(v->Major, v->Minor, v->Build, v->Revision);
      const sim::FakeFile copy = f;
      for (const std::string& alias : it->second)
        if (!m.HasFile(install + alias)) m.AddFile(install + alias) = copy;
    }
  }

  for (const MachineFile& mf : d.Files) {
    sim::FakeFile& f = m.AddBackedFile(mf.Path, {}, static_cast<uint64_t>(mf.Size));
    if (mf.Version) {
      const auto p = *ParseFourPartVersion(*mf.Version);
      f.VersionResource = sim::MakeVersionResource(p[0], p[1], p[2], p[3]);
    }
    f.InUse = mf.InUse;
    f.Attributes = kAttrArchive | (mf.Hidden ? kAttrHidden : 0) | (mf.ReadOnly ? kAttrReadOnly : 0);
  }

  // The run as the preparation leaves it for the component pass, set up by
  // the preparation's own steps. The switches are the description's.
  const auto os = static_cast<OsCode>(GetOsCode(run));
  const std::string central = product.Read("KOZPONT.DEF").value_or("");
  run.Prepare([&](RunSetup& setup) {
    // The session was built before the machine had the program's path.
    setup.Paths = ProductPathsOf(m.modulePath);
    setup.Os = os;
    setup.Verbose = d.Verbose;
    setup.FullCheck = d.FullCheck;
    TakeDefinitionFields(setup, central);
    FindFolders(setup, run);
    // The description names it; the machine's registry does not.
    setup.CommonFilesFolder = d.CommonFilesFolder + "\\";
  });
  run.state.Verbose = d.Verbose;
  // The restart marker only counts in a run that is not verbose.
  if (d.Restarted && !d.Verbose) run.tally.RestartAlreadyMade();
}

}  // namespace ordovan::lint
