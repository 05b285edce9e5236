#include "lint/Product.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "core/CentralDefinition.h"
#include "core/Paths.h"
#include "lint/PeVersion.h"
#include "lint/Text.h"

namespace ordovan::lint {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> ReadBytes(const fs::path& p) {
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return std::nullopt;
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The system's version record for an OS code.
void SetOsCode(sim::FakeMachine& m, const std::string& sCode) {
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
    if (sCode.size() == 1 && sCode[0] == r.code) m.SetOs(r.platform, r.major, r.minor, r.csd);
}

}  // namespace

std::optional<fs::path> ProductFolder::Locate(const std::string& sRelative) const {
  fs::path at = root_;
  std::string rest = Cp1250ToUtf8(sRelative);
  for (char& c : rest)
    if (c == '/') c = '\\';
  size_t start = 0;
  std::error_code ec;
  while (start <= rest.size()) {
    size_t sep = rest.find('\\', start);
    if (sep == std::string::npos) sep = rest.size();
    const std::string part = rest.substr(start, sep - start);
    start = sep + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      at = at.parent_path();
      continue;
    }
    if (!fs::is_directory(at, ec)) return std::nullopt;
    std::optional<fs::path> found;
    for (const fs::directory_entry& e : fs::directory_iterator(at, ec)) {
      const std::string name = e.path().filename().string();
      if (name == part) {
        found = e.path();
        break;
      }
      if (!found && EqualsNoCase(sim::Cp1250(name), sim::Cp1250(part))) found = e.path();
    }
    if (!found) return std::nullopt;
    at = *found;
  }
  return at;
}

std::optional<std::string> ProductFolder::Read(const std::string& sRelative) const {
  const auto p = Locate(sRelative);
  if (!p) return std::nullopt;
  return ReadBytes(*p);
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

  // The program folder's definition and every stored copy, with the version
  // resource each one really carries.
  std::error_code ec;
  if (auto central = product.Read("KOZPONT.DEF")) m.AddFile(d.ProgramFolder + "\\KOZPONT.DEF", *central);
  if (auto install = product.Locate("INSTALL"); install && fs::is_directory(*install, ec)) {
    for (const fs::directory_entry& e : fs::directory_iterator(*install, ec)) {
      auto bytes = ReadBytes(e.path());
      if (!bytes) continue;
      sim::FakeFile& f =
          m.AddFile(d.ProgramFolder + "\\INSTALL\\" + e.path().filename().string(), *bytes);
      if (auto v = ReadPeFileVersion(*bytes))
        f.VersionResource = sim::MakeVersionResource(v->Major, v->Minor, v->Build, v->Revision);
    }
  }

  for (const MachineFile& mf : d.Files) {
    sim::FakeFile& f = m.AddFile(mf.Path, std::string(static_cast<size_t>(mf.Size), '\0'));
    if (mf.Version) {
      const auto p = *ParseFourPartVersion(*mf.Version);
      f.VersionResource = sim::MakeVersionResource(p[0], p[1], p[2], p[3]);
    }
    f.InUse = mf.InUse;
    f.Attributes = kAttrArchive | (mf.Hidden ? kAttrHidden : 0) | (mf.ReadOnly ? kAttrReadOnly : 0);
  }

  // The run as the preparation leaves it for the component pass.
  RunState& st = run.st;
  st.OsCode = d.OsCode;
  st.Verbose = d.Verbose;
  st.FullCheck = d.FullCheck;
  // The restart marker only counts in a run that is not verbose.
  st.AlreadyRestarted = d.Restarted && !d.Verbose;
  const std::string central = product.Read("KOZPONT.DEF").value_or("");
  st.MainProgram = CentralFieldOf(central, 12);
  st.AppFolderName = CentralFieldOf(central, 20);
  st.SharedFolderName = CentralFieldOf(central, 21);
  st.LaunchParameter = CentralFieldOf(central, 22);
  st.WindowsFolder = GetWindowsFolder(run);
  st.SystemFolder = GetSystemFolder(run);
  st.BaseFolder = GetBaseFolder(run);
  st.CommonFilesFolder = d.CommonFilesFolder + "\\";
}

}  // namespace ordovan::lint
