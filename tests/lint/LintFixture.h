// Tiny product folders and PE files for the lint's tests, built in a
// temporary folder from the test code.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "sim/FakeMachine.h"

namespace ordovan::lint::testing {

inline void Put16(std::string& s, size_t at, uint16_t v) {
  if (s.size() < at + 2) s.resize(at + 2, '\0');
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}
inline void Put32(std::string& s, size_t at, uint32_t v) {
  Put16(s, at, static_cast<uint16_t>(v & 0xFFFF));
  Put16(s, at + 2, static_cast<uint16_t>(v >> 16));
}

// One version resource of a synthetic image: its name id, its language and
// its VS_VERSIONINFO block.
struct VersionEntry {
  uint16_t nameId = 1;
  uint16_t lang = 0x409;
  std::string block;
};

// A minimal PE32 image with one .rsrc section at file offset 0x200 holding
// RT_VERSION entries (sorted by id, as linkers write them); no entries: no
// resource section.
inline std::string MakePeWith(std::vector<VersionEntry> entries) {
  std::string pe(0x200, '\0');
  pe[0] = 'M';
  pe[1] = 'Z';
  Put32(pe, 0x3C, 0x40);
  pe.replace(0x40, 4, std::string("PE\0\0", 4));
  Put16(pe, 0x44, 0x14C);  // i386
  Put16(pe, 0x46, entries.empty() ? 0 : 1);
  Put16(pe, 0x54, 0xE0);  // size of the optional header
  const size_t opt = 0x58;
  Put16(pe, opt, 0x10B);
  Put32(pe, opt + 60, 0x200);  // size of the headers
  Put32(pe, opt + 92, 16);
  if (entries.empty()) return pe;

  std::sort(entries.begin(), entries.end(), [](const VersionEntry& a, const VersionEntry& b) {
    return a.nameId != b.nameId ? a.nameId < b.nameId : a.lang < b.lang;
  });
  std::vector<uint16_t> names;
  for (const VersionEntry& e : entries)
    if (names.empty() || names.back() != e.nameId) names.push_back(e.nameId);
  // root (1 entry), names (one dir), one language dir per name, data entries, data
  const size_t nameDir = 24, langDirs = nameDir + 16 + 8 * names.size();
  size_t at = langDirs;
  std::vector<size_t> langDirAt;
  for (uint16_t id : names) {
    langDirAt.push_back(at);
    at += 16 + 8 * static_cast<size_t>(std::count_if(entries.begin(), entries.end(),
                                                     [id](const VersionEntry& e) { return e.nameId == id; }));
  }
  const size_t dataEntries = at;
  size_t data = dataEntries + 16 * entries.size();
  std::string rsrc(data, '\0');
  Put16(rsrc, 14, 1);
  Put32(rsrc, 16, 16);
  Put32(rsrc, 20, 0x80000000u | static_cast<uint32_t>(nameDir));
  Put16(rsrc, nameDir + 14, static_cast<uint16_t>(names.size()));
  for (size_t k = 0; k < names.size(); ++k) {
    Put32(rsrc, nameDir + 16 + 8 * k, names[k]);
    Put32(rsrc, nameDir + 20 + 8 * k, 0x80000000u | static_cast<uint32_t>(langDirAt[k]));
  }
  std::vector<size_t> langCount(names.size(), 0);
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t k = static_cast<size_t>(std::find(names.begin(), names.end(), entries[i].nameId) - names.begin());
    const size_t dir = langDirAt[k];
    const size_t slot = dir + 16 + 8 * langCount[k]++;
    Put16(rsrc, dir + 14, static_cast<uint16_t>(langCount[k]));
    Put32(rsrc, slot, entries[i].lang);
    Put32(rsrc, slot + 4, static_cast<uint32_t>(dataEntries + 16 * i));
    while (rsrc.size() % 4) rsrc.push_back('\0');
    Put32(rsrc, dataEntries + 16 * i, static_cast<uint32_t>(0x1000 + rsrc.size()));
    Put32(rsrc, dataEntries + 16 * i + 4, static_cast<uint32_t>(entries[i].block.size()));
    rsrc += entries[i].block;
  }

  Put32(pe, opt + 96 + 16, 0x1000);
  Put32(pe, opt + 96 + 20, static_cast<uint32_t>(rsrc.size()));
  const size_t sec = opt + 0xE0;
  pe.replace(sec, 5, ".rsrc");
  Put32(pe, sec + 8, static_cast<uint32_t>(rsrc.size()));
  Put32(pe, sec + 12, 0x1000);
  Put32(pe, sec + 16, static_cast<uint32_t>(rsrc.size()));
  Put32(pe, sec + 20, 0x200);
  return pe + rsrc;
}

// File offset of the first version block in an image of MakePeWith with one entry.
constexpr size_t kSingleBlockAt = 0x200 + 24 + 24 + 24 + 16;

inline std::string MakePe(const std::string& versionBlock) {
  if (versionBlock.empty()) return MakePeWith({});
  return MakePeWith({{1, 0x409, versionBlock}});
}

inline std::string MakeVersionedPe(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  return MakePe(sim::MakeVersionResource(a, b, c, d));
}

// A program folder in a fresh temporary folder, removed at the end.
class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("ordovan-lint-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + std::to_string(counter++) + "-" +
             std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Path() const { return path_; }

  // Writes the files, "/" between folders; creates the folders on the way.
  void Lay(const std::map<std::string, std::string>& files) const {
    for (const auto& [rel, content] : files) {
      const std::filesystem::path p = path_ / rel;
      std::filesystem::create_directories(p.parent_path());
      std::ofstream(p, std::ios::binary) << content;
    }
  }

 private:
  std::filesystem::path path_;
};

// A clean product: every check passes.
inline std::map<std::string, std::string> CleanProduct() {
  const std::string central = ";;;;;;;;;Demo Product;;DEMOTERM;;;;;;;;DEMOAPP;DEMOSHARED;/start\r\n";
  return {
      {"KOZPONT.DEF", central},
      {"DEMOTERM.EXE", "MZ"},
      {"INSTALL/KOZPONT.DEF", central},
      {"INSTALL/INSTALL.LST",
       "; components\r\n"
       "CORE.DLL,$(WinSysPath),,,,2.0.0.0,A,core.dll\r\n"
       "COM.DLL,$(AppPath)\\DEMOAPP\\,$(DLLSelfRegister),,,1.0.0.0,A,com.dll\r\n"
       "README.TXT,$(AppPath)\\DEMOAPP\\,,,5,,A,readme.txt\r\n"
       "OLD.DLL,$(WinSysPath),,,,1.0.0.0,2,core.dll\r\n"},
      {"INSTALL/core.dll", MakeVersionedPe(2, 0, 0, 0)},
      {"INSTALL/com.dll", MakeVersionedPe(1, 0, 0, 0)},
      {"INSTALL/readme.txt", "hello"},
      {"INSTALL/TELEP.DEF",
       "[IconGroups]\r\n"
       "Name=\"Demo\"\r\n"
       "Icon1=\"Terminal\"\r\n"
       "Title1=\"DEMOTERM.EXE\"\r\n"
       "Link1=\r\n"
       "Icon2=\"Read me\"\r\n"
       "Title2=\"..\\DEMOAPP\\README.TXT\"\r\n"
       "[GeneralIni]\r\n"
       "Foo=bar\r\n"},
      {"INSTALL/zorv.ver", "1.0.0\r\n"},
  };
}

}  // namespace ordovan::lint::testing
