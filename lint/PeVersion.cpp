#include "lint/PeVersion.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace ordovan::lint {

namespace {

constexpr uint32_t kRtVersion = 16;
constexpr uint32_t kVsVersionInfoId = 1;
constexpr uint32_t kFixedSignature = 0xFEEF04BDu;
constexpr size_t kFixedInfoSize = 52;
// More entries than this in one resource directory means a damaged file.
constexpr uint32_t kMaxDirEntries = 4096;

// Little-endian reads that fail instead of reading past the end.
class Bytes {
 public:
  explicit Bytes(const std::string& s) : s_(s) {}
  size_t size() const { return s_.size(); }
  bool Has(size_t at, size_t n) const { return at <= s_.size() && n <= s_.size() - at; }
  std::optional<uint16_t> U16(size_t at) const {
    if (!Has(at, 2)) return std::nullopt;
    return static_cast<uint16_t>(B(at) | (B(at + 1) << 8));
  }
  std::optional<uint32_t> U32(size_t at) const {
    if (!Has(at, 4)) return std::nullopt;
    return static_cast<uint32_t>(B(at) | (B(at + 1) << 8) | (B(at + 2) << 16) |
                                 (static_cast<uint32_t>(B(at + 3)) << 24));
  }

 private:
  uint32_t B(size_t at) const { return static_cast<uint8_t>(s_[at]); }
  const std::string& s_;
};

struct Section {
  uint32_t VirtualAddress = 0;
  uint32_t RawSize = 0;
  uint32_t RawOffset = 0;
};

struct Image {
  const Bytes& b;
  size_t sectionTable = 0;
  uint16_t sectionCount = 0;

  // File offset of `n` bytes at a relative virtual address, when all of
  // them lie in the file-backed part of one section.
  std::optional<size_t> Offset(uint32_t rva, uint32_t n) const {
    for (uint16_t i = 0; i < sectionCount; ++i) {
      const size_t at = sectionTable + static_cast<size_t>(i) * 40;
      const auto va = b.U32(at + 12), raw = b.U32(at + 16), ptr = b.U32(at + 20);
      if (!va || !raw || !ptr) return std::nullopt;
      if (rva < *va) continue;
      const uint64_t into = static_cast<uint64_t>(rva) - *va;
      if (into >= *raw || n > *raw - into) continue;
      const uint64_t off = static_cast<uint64_t>(*ptr) + into;
      if (!b.Has(static_cast<size_t>(off), n)) return std::nullopt;
      return static_cast<size_t>(off);
    }
    return std::nullopt;
  }

  // The file-backed bytes of the section from an address on: file offset
  // and how many bytes there are until the section's raw data ends.
  std::optional<std::pair<size_t, uint32_t>> Span(uint32_t rva) const {
    for (uint16_t i = 0; i < sectionCount; ++i) {
      const size_t at = sectionTable + static_cast<size_t>(i) * 40;
      const auto va = b.U32(at + 12), raw = b.U32(at + 16), ptr = b.U32(at + 20);
      if (!va || !raw || !ptr) return std::nullopt;
      if (rva < *va || static_cast<uint64_t>(rva) - *va >= *raw) continue;
      const uint32_t into = rva - *va;
      const uint64_t off = static_cast<uint64_t>(*ptr) + into;
      if (off >= b.size()) return std::nullopt;
      uint64_t avail = *raw - into;
      if (avail > b.size() - off) avail = b.size() - off;
      return std::make_pair(static_cast<size_t>(off), static_cast<uint32_t>(avail));
    }
    return std::nullopt;
  }
};

// One entry of a resource directory: its id (names have none) and where it
// points, relative to the start of the resource section.
struct DirEntry {
  bool named = false;
  uint32_t id = 0;
  bool subdir = false;
  uint32_t offset = 0;
};

// The entries of the directory at `dirOffset` (relative to the resource
// section, whose file offset is `base` and size `size`).
std::optional<std::vector<DirEntry>> ReadDirectory(const Bytes& b, size_t base, uint32_t size,
                                                   uint32_t dirOffset) {
  if (dirOffset > size || size - dirOffset < 16) return std::nullopt;
  const auto named = b.U16(base + dirOffset + 12), ids = b.U16(base + dirOffset + 14);
  if (!named || !ids) return std::nullopt;
  const uint32_t count = static_cast<uint32_t>(*named) + *ids;
  if (count > kMaxDirEntries) return std::nullopt;
  if ((size - dirOffset - 16) / 8 < count) return std::nullopt;
  std::vector<DirEntry> out;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = base + dirOffset + 16 + static_cast<size_t>(i) * 8;
    const auto name = b.U32(at), data = b.U32(at + 4);
    if (!name || !data) return std::nullopt;
    DirEntry e;
    e.named = (*name & 0x80000000u) != 0;
    e.id = *name & 0xFFFFu;
    e.subdir = (*data & 0x80000000u) != 0;
    e.offset = *data & 0x7FFFFFFFu;
    out.push_back(e);
  }
  return out;
}

// The entry with the id, else (when allowed) the first one.
const DirEntry* Pick(const std::vector<DirEntry>& entries, std::optional<uint32_t> id,
                     bool firstOtherwise) {
  if (id) {
    for (const DirEntry& e : entries)
      if (!e.named && e.id == *id) return &e;
  }
  if (firstOtherwise && !entries.empty()) return &entries.front();
  return nullptr;
}

// The root VS_FIXEDFILEINFO of a VS_VERSIONINFO block.
std::optional<PeFileVersion> ParseVersionInfo(const std::string& block) {
  const Bytes b(block);
  const auto length = b.U16(0), valueLength = b.U16(2);
  if (!length || !valueLength) return std::nullopt;
  const size_t total = *length < block.size() ? *length : block.size();
  // The key: "VS_VERSION_INFO" in UTF-16, then padding to a 4-byte boundary.
  static const char kKey[] = "VS_VERSION_INFO";
  size_t at = 6;
  for (const char* k = kKey;; ++k) {
    const auto c = b.U16(at);
    if (!c || *c != static_cast<uint8_t>(*k)) return std::nullopt;
    at += 2;
    if (*k == '\0') break;
  }
  at = (at + 3) & ~static_cast<size_t>(3);
  if (*valueLength < kFixedInfoSize || at > total || total - at < kFixedInfoSize)
    return std::nullopt;
  const auto sig = b.U32(at), ms = b.U32(at + 8), ls = b.U32(at + 12);
  if (!sig || !ms || !ls || *sig != kFixedSignature) return std::nullopt;
  PeFileVersion v;
  v.Major = static_cast<uint16_t>(*ms >> 16);
  v.Minor = static_cast<uint16_t>(*ms & 0xFFFF);
  v.Build = static_cast<uint16_t>(*ls >> 16);
  v.Revision = static_cast<uint16_t>(*ls & 0xFFFF);
  return v;
}

}  // namespace

std::string PeFileVersion::Text() const {
  return std::to_string(Major) + "." + std::to_string(Minor) + "." + std::to_string(Build) + "." +
         std::to_string(Revision);
}

std::optional<PeFileVersion> ReadPeFileVersion(const std::string& bytes) {
  const Bytes b(bytes);
  if (bytes.size() < 64 || bytes[0] != 'M' || bytes[1] != 'Z') return std::nullopt;
  const auto lfanew = b.U32(0x3C);
  if (!lfanew || !b.Has(*lfanew, 24)) return std::nullopt;
  const size_t pe = *lfanew;
  if (bytes.compare(pe, 4, std::string("PE\0\0", 4)) != 0) return std::nullopt;
  const auto sections = b.U16(pe + 6), optSize = b.U16(pe + 20);
  if (!sections || !optSize) return std::nullopt;
  const size_t opt = pe + 24;
  const auto magic = b.U16(opt);
  if (!magic) return std::nullopt;
  size_t countAt = 0;
  if (*magic == 0x10B)
    countAt = 92;  // PE32
  else if (*magic == 0x20B)
    countAt = 108;  // PE32+
  else
    return std::nullopt;
  const auto dirCount = b.U32(opt + countAt);
  // The resource directory is the third data directory.
  const size_t resDirAt = countAt + 4 + 2 * 8;
  if (!dirCount || *dirCount < 3 || resDirAt + 8 > *optSize) return std::nullopt;
  const auto resRva = b.U32(opt + resDirAt), resSize = b.U32(opt + resDirAt + 4);
  if (!resRva || !resSize || *resRva == 0 || *resSize == 0) return std::nullopt;

  Image image{b, opt + *optSize, *sections};
  if (!b.Has(image.sectionTable, static_cast<size_t>(image.sectionCount) * 40))
    return std::nullopt;
  // A directory size larger than what the file holds counts only as far as
  // the file goes.
  const auto span = image.Span(*resRva);
  if (!span) return std::nullopt;
  const std::optional<size_t> base = span->first;
  const uint32_t size = *resSize < span->second ? *resSize : span->second;

  // type RT_VERSION -> name (id 1, else the first) -> language (the first).
  const auto types = ReadDirectory(b, *base, size, 0);
  if (!types) return std::nullopt;
  const DirEntry* type = Pick(*types, kRtVersion, false);
  if (!type || !type->subdir) return std::nullopt;
  const auto names = ReadDirectory(b, *base, size, type->offset);
  if (!names) return std::nullopt;
  const DirEntry* name = Pick(*names, kVsVersionInfoId, true);
  if (!name || !name->subdir) return std::nullopt;
  const auto langs = ReadDirectory(b, *base, size, name->offset);
  if (!langs) return std::nullopt;
  const DirEntry* lang = Pick(*langs, std::nullopt, true);
  if (!lang || lang->subdir) return std::nullopt;

  // IMAGE_RESOURCE_DATA_ENTRY: the data's RVA and size.
  if (lang->offset > size || size - lang->offset < 16) return std::nullopt;
  const auto dataRva = b.U32(*base + lang->offset), dataSize = b.U32(*base + lang->offset + 4);
  if (!dataRva || !dataSize) return std::nullopt;
  const std::optional<size_t> data = image.Offset(*dataRva, *dataSize);
  if (!data) return std::nullopt;
  return ParseVersionInfo(bytes.substr(*data, *dataSize));
}

}  // namespace ordovan::lint
