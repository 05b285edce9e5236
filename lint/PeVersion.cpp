// The version Ordovan reads through version.dll, from the file's own bytes.
//
// What version.dll does, and so what this reader does:
//  - The file is mapped as an image (LoadLibraryEx, LOAD_LIBRARY_AS_IMAGE_RESOURCE):
//    addresses are RVAs. The headers are the file's first SizeOfHeaders
//    bytes; each section spans its virtual size (its raw size when that is 0)
//    rounded up to 4 KiB, its raw data first and zeros after it. A read
//    outside the headers and every section is a fault, and the file has no
//    version. Only "MZ", e_lfanew and "PE\0\0" are checked; the optional
//    header's magic picks the PE32 or PE32+ layout, and the resource directory
//    must be one of its NumberOfRvaAndSizes entries.
//  - The image loader refuses a file with more than 96 sections or with a
//    section whose raw data does not lie within the file: a file cut before
//    the end of any section's raw data has no version.
//  - The resource directory's declared size must hold the root directory's
//    16-byte header; it bounds no other read.
//  - FindResource(VS_VERSION_INFO = 1, RT_VERSION = 16): the type and the
//    name are looked up by id only, by binary search over the id entries,
//    and must be directories. Name id 1 only: a version resource under any
//    other id (launchers use 102) is no version at all.
//  - Its language, with no language asked for: neutral, the user's, the
//    user's primary language, the system's, the system's primary language,
//    English (US), then the first entry that is data. (Wine also tries the
//    thread's locale first; on a machine it equals the user's.)
//  - LoadResource gives the data's RVA in the image; the data may run past
//    its section's raw data (zeros) and is read as far as it goes.
//  - GetFileVersionInfoSizeA gives 2 * size + 4 (32 bits, wrapping); Ordovan
//    asks GetFileVersionInfoA for at most 64,000 bytes, which copies the
//    first min(size, that) bytes into a zeroed buffer, then writes "FE2X"
//    at wLength when wLength + 4 bytes fit: a zero wLength puts it over the
//    block's own header, a small one into its key or root value.
//  - VerQueryValueA "\" checks no key text: the key runs to its NUL, the root
//    value starts at the next 4-byte boundary and is wValueLength bytes long.
//    A block whose fifth byte is a character from blank on is taken as the
//    16-bit form (ANSI key from byte 4). A 32-bit root typed text (wType not
//    0) comes back converted to ANSI characters, which never start with the
//    signature.
//  - Ordovan copies at most 52 bytes of that value into a zeroed
//    VS_FIXEDFILEINFO and wants the 0xFEEF04BD signature: a value of 16 bytes
//    or more carries the whole file version.
//  - 16-bit NE files: the version resource (type 0x8010, name 0x8001) is read
//    from the file's resource table; no "FE2X" is written.
// Where Wine and Windows differ, this follows Windows: when the image loader
// refuses a PE file (a section after the resources cut off, say), Wine alone
// reads the resource section straight from the file and may find a version.
#include "lint/PeVersion.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <vector>

namespace ordovan::lint {

namespace {

constexpr uint64_t kPage = 4096;
constexpr uint32_t kOrdovanCap = 64000;
constexpr uint32_t kFixedSignature = 0xFEEF04BDu;
constexpr size_t kFixedInfoSize = 52;
constexpr uint16_t kRtVersion = 16;
constexpr uint16_t kVsVersionInfo = 1;
// More cached pages than this are dropped: the reader keeps little.
constexpr size_t kMaxCachedPages = 16;

uint16_t Le16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8));
}
uint32_t Le32(const std::string& s, size_t at) {
  return static_cast<uint32_t>(Le16(s, at)) | (static_cast<uint32_t>(Le16(s, at + 2)) << 16);
}

// The file's own bytes, zero to the end of its last page (a short header
// reads so). A read beyond that sets `fault` and gives zeros; callers check
// it after each step.
class View {
 public:
  explicit View(ByteSource& f) : f_(f), end_((f.Size() + kPage - 1) / kPage * kPage) {}
  bool fault = false;

  bool Get(uint64_t at, size_t n, std::string& out) {
    out.assign(n, '\0');
    if (at > end_ || n > end_ - at) {
      fault = true;
      return false;
    }
    const uint64_t size = f_.Size();
    if (at >= size || n == 0) return true;
    const size_t have = static_cast<size_t>(std::min<uint64_t>(n, size - at));
    std::string part;
    if (!f_.Read(at, have, part)) {
      fault = true;
      return false;
    }
    out.replace(0, have, part);
    return true;
  }

  uint64_t FileSize() const { return f_.Size(); }
  uint8_t U8(uint64_t at) { return static_cast<uint8_t>(Small(at, 1)); }
  uint16_t U16(uint64_t at) { return static_cast<uint16_t>(Small(at, 2)); }
  uint32_t U32(uint64_t at) { return Small(at, 4); }

 private:
  // Small reads go through a few cached pages: directory searches read
  // the same page many times.
  uint32_t Small(uint64_t at, size_t n) {
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) {
      const uint64_t p = at + i;
      const std::string* page = Page(p / kPage);
      if (!page) {
        fault = true;
        return 0;
      }
      v |= static_cast<uint32_t>(static_cast<uint8_t>((*page)[p % kPage])) << (8 * i);
    }
    return v;
  }
  const std::string* Page(uint64_t index) {
    auto it = pages_.find(index);
    if (it != pages_.end()) return &it->second;
    if (index >= end_ / kPage) return nullptr;
    std::string page;
    if (!Get(index * kPage, kPage, page)) return nullptr;
    if (pages_.size() >= kMaxCachedPages) pages_.erase(pages_.begin());
    return &pages_.emplace(index, std::move(page)).first->second;
  }

  ByteSource& f_;
  uint64_t end_;
  std::map<uint64_t, std::string> pages_;
};

// One section as the image loader places it: `span` bytes from `va`, the
// first `raw` of them from the file at `ptr`, the rest zero.
struct Section {
  uint32_t va = 0;
  uint64_t span = 0;
  uint32_t raw = 0;
  uint32_t ptr = 0;
};

// The file mapped as an image (LOAD_LIBRARY_AS_IMAGE_RESOURCE): addresses are
// RVAs. A read outside the headers and every section sets the view's fault.
class Image {
 public:
  explicit Image(View& v) : v_(v) {}

  // False when the image loader refuses the file: more than 96 sections, or
  // a section whose raw data does not lie within the file.
  bool Load(uint64_t sectionTable, uint16_t count, uint32_t sizeOfHeaders) {
    if (count > kMaxSections) return false;
    sizeOfHeaders_ = sizeOfHeaders;
    for (uint32_t i = 0; i < count; ++i) {
      const uint64_t sec = sectionTable + static_cast<uint64_t>(i) * 40;
      Section s;
      const uint32_t virtualSize = v_.U32(sec + 8);
      s.va = v_.U32(sec + 12);
      const uint32_t raw = v_.U32(sec + 16);
      s.ptr = v_.U32(sec + 20);
      if (v_.fault) return false;
      if (raw != 0 && s.ptr != 0 && static_cast<uint64_t>(s.ptr) + raw > v_.FileSize()) return false;
      s.raw = s.ptr != 0 ? raw : 0;
      const uint64_t size = virtualSize != 0 ? virtualSize : raw;
      s.span = (size + kPage - 1) / kPage * kPage;
      s.raw = static_cast<uint32_t>(std::min<uint64_t>(s.raw, s.span));
      sections_.push_back(s);
    }
    return true;
  }

  uint16_t U16(uint64_t rva) { return static_cast<uint16_t>(U8(rva) | (U8(rva + 1) << 8)); }
  uint32_t U32(uint64_t rva) {
    return static_cast<uint32_t>(U16(rva)) | (static_cast<uint32_t>(U16(rva + 2)) << 16);
  }

  // n bytes from rva into out; false (and a fault) when any is outside.
  bool Get(uint64_t rva, size_t n, std::string& out) {
    out.clear();
    out.reserve(n);
    std::string piece;
    while (out.size() < n) {
      const uint64_t at = rva + out.size();
      const size_t want = n - out.size();
      Where w = Locate(at);
      if (w.kind == Where::kNone) {
        v_.fault = true;
        return false;
      }
      const size_t len = static_cast<size_t>(std::min<uint64_t>(want, w.left));
      if (w.kind == Where::kZero) {
        out.append(len, '\0');
      } else {
        if (!v_.Get(w.offset, len, piece)) return false;
        out += piece;
      }
    }
    return true;
  }

 private:
  static constexpr uint16_t kMaxSections = 96;

  struct Where {
    enum Kind { kNone, kFile, kZero } kind = kNone;
    uint64_t offset = 0;  // in the file, for kFile
    uint64_t left = 0;    // bytes of the same kind from here on
  };

  Where Locate(uint64_t rva) const {
    Where w;
    if (rva < sizeOfHeaders_) {
      w.kind = Where::kFile;
      w.offset = rva;
      w.left = sizeOfHeaders_ - rva;
      return w;
    }
    for (const Section& s : sections_) {
      if (rva < s.va || rva - s.va >= s.span) continue;
      const uint64_t off = rva - s.va;
      if (off < s.raw) {
        w.kind = Where::kFile;
        w.offset = s.ptr + off;
        w.left = s.raw - off;
      } else {
        w.kind = Where::kZero;
        w.left = s.span - off;
      }
      return w;
    }
    return w;
  }

  uint8_t U8(uint64_t rva) {
    const Where w = Locate(rva);
    if (w.kind == Where::kFile) return v_.U8(w.offset);
    if (w.kind == Where::kNone) v_.fault = true;
    return 0;
  }

  View& v_;
  uint32_t sizeOfHeaders_ = 0;
  std::vector<Section> sections_;
};

// The entry with the id among a directory's id entries (binary search), if
// it is a directory as wanted; where it points, as an RVA.
std::optional<uint64_t> FindById(Image& im, View& v, uint64_t root, uint64_t dir, uint16_t id, bool wantDir) {
  int64_t lo = im.U16(dir + 12);
  int64_t hi = lo + im.U16(dir + 14) - 1;
  while (!v.fault && lo <= hi) {
    const int64_t pos = (lo + hi) / 2;
    const uint64_t e = dir + 16 + static_cast<uint64_t>(pos) * 8;
    const uint16_t eid = im.U16(e);
    const uint32_t data = im.U32(e + 4);
    if (v.fault) break;
    if (eid == id) {
      if (((data >> 31) != 0) == wantDir) return root + (data & 0x7FFFFFFFu);
      break;
    }
    if (eid > id)
      hi = pos - 1;
    else
      lo = pos + 1;
  }
  return std::nullopt;
}

std::optional<uint64_t> FindFirstData(Image& im, View& v, uint64_t root, uint64_t dir) {
  const uint32_t count = static_cast<uint32_t>(im.U16(dir + 12)) + im.U16(dir + 14);
  for (uint32_t pos = 0; !v.fault && pos < count; ++pos) {
    const uint32_t data = im.U32(dir + 16 + static_cast<uint64_t>(pos) * 8 + 4);
    if (!v.fault && (data >> 31) == 0) return root + data;
  }
  return std::nullopt;
}

void PushLanguage(std::vector<uint16_t>& list, uint16_t lang) {
  if (std::find(list.begin(), list.end(), lang) == list.end()) list.push_back(lang);
}

// The version block as GetFileVersionInfoA leaves it in Ordovan's buffer
// (at most 64,000 bytes), for a PE file.
std::optional<std::string> PeVersionBlock(View& v, const ResourceLanguages& langs) {
  if (v.U16(0) != 0x5A4D || v.fault) return std::nullopt;
  const auto lfanew = static_cast<int32_t>(v.U32(0x3C));
  if (lfanew < 0 || v.U32(static_cast<uint32_t>(lfanew)) != 0x00004550u || v.fault)
    return std::nullopt;
  const uint64_t nt = static_cast<uint32_t>(lfanew);
  const uint16_t sectionCount = v.U16(nt + 6);
  const uint16_t optSize = v.U16(nt + 20);
  const uint64_t opt = nt + 24;
  const uint16_t magic = v.U16(opt);
  uint64_t countAt = 0;
  if (magic == 0x10B)
    countAt = opt + 92;  // PE32
  else if (magic == 0x20B)
    countAt = opt + 108;  // PE32+
  else
    return std::nullopt;
  const uint32_t sizeOfHeaders = v.U32(opt + 60);
  const uint32_t dirCount = v.U32(countAt);
  // The resource table is the third data directory, 8 bytes each.
  const uint64_t resourceEntry = countAt + 4 + uint64_t{2} * 8;
  const uint32_t resRva = v.U32(resourceEntry);
  const uint32_t resSize = v.U32(resourceEntry + 4);
  if (v.fault) return std::nullopt;
  Image im(v);
  if (!im.Load(opt + optSize, sectionCount, sizeOfHeaders)) return std::nullopt;
  // The declared size must hold the root directory's header; it bounds
  // nothing else.
  if (dirCount <= 2 || resRva == 0 || resSize < 16) return std::nullopt;
  const uint64_t root = resRva;

  const auto type = FindById(im, v, root, root, kRtVersion, true);
  if (!type) return std::nullopt;
  const auto name = FindById(im, v, root, *type, kVsVersionInfo, true);
  if (!name) return std::nullopt;
  std::vector<uint16_t> order;
  PushLanguage(order, 0x0000);
  PushLanguage(order, langs.User);
  PushLanguage(order, langs.User & 0x3FF);
  PushLanguage(order, langs.System);
  PushLanguage(order, langs.System & 0x3FF);
  PushLanguage(order, 0x0409);
  std::optional<uint64_t> entry;
  for (uint16_t lang : order) {
    if ((entry = FindById(im, v, root, *name, lang, false)) || v.fault) break;
  }
  if (!entry && !v.fault) entry = FindFirstData(im, v, root, *name);
  if (!entry || v.fault) return std::nullopt;

  // IMAGE_RESOURCE_DATA_ENTRY: the data's address and size.
  const uint32_t dataRva = im.U32(*entry), dataSize = im.U32(*entry + 4);
  if (v.fault) return std::nullopt;
  const uint32_t sizeAnswer = dataSize * 2 + 4;  // GetFileVersionInfoSizeA, wrapping
  if (sizeAnswer == 0) return std::nullopt;
  const uint32_t length = std::min(sizeAnswer, kOrdovanCap);
  const uint32_t copy = std::min(dataSize, length);
  // Data outside the image: version.dll copies from nowhere (it crashes).
  std::string block;
  if (!im.Get(dataRva, copy, block)) return std::nullopt;
  block.resize(length, '\0');
  const uint16_t wLength = Le16(block.size() >= 2 ? block : block + std::string(2, '\0'), 0);
  if (static_cast<uint32_t>(wLength) + 4 <= length) block.replace(wLength, 4, "FE2X");
  return block;
}

// Reads exactly n bytes of the file itself (the fallback of version.dll
// reads the file, not a view of it).
bool Exact(ByteSource& f, uint64_t at, size_t n, std::string& out) {
  if (at > f.Size() || n > f.Size() - at) return false;
  return f.Read(at, n, out);
}

// The block of a 16-bit NE file: type 0x8010, name 0x8001 of its resource
// table; GetFileVersionInfoSizeA gives (length - 52) * 4.
std::optional<std::string> NeVersionBlock(ByteSource& f) {
  std::string mz, nehd, tab;
  if (!Exact(f, 0, 64, mz) || Le16(mz, 0) != 0x5A4D) return std::nullopt;
  const uint32_t ne = Le32(mz, 0x3C);
  if (ne >= 0x80000000u || !Exact(f, ne, 64, nehd) || Le16(nehd, 0) != 0x454E) return std::nullopt;
  const int32_t tabSize = static_cast<int32_t>(Le16(nehd, 0x26)) - Le16(nehd, 0x24);
  if (tabSize < 2 || !Exact(f, static_cast<uint64_t>(ne) + Le16(nehd, 0x24), static_cast<size_t>(tabSize), tab))
    return std::nullopt;
  const size_t end = tab.size();
  const unsigned shift = Le16(tab, 0) & 31u;
  size_t p = 2;
  for (;;) {
    if (p + 8 > end) return std::nullopt;
    const uint16_t type = Le16(tab, p), count = Le16(tab, p + 2);
    if (type == 0) return std::nullopt;
    if (type != 0x8010) {
      p += 8 + static_cast<size_t>(count) * 12;
      continue;
    }
    for (size_t q = p + 8, k = 0; k < count; ++k, q += 12) {
      if (q + 12 > end) return std::nullopt;
      if (Le16(tab, q + 6) != 0x8001) continue;
      const uint32_t length = static_cast<uint32_t>(Le16(tab, q + 2)) << shift;
      const uint32_t offset = static_cast<uint32_t>(Le16(tab, q)) << shift;
      const uint32_t sizeAnswer = (length - static_cast<uint32_t>(kFixedInfoSize)) * 4;
      if (sizeAnswer == 0) return std::nullopt;
      const uint32_t bufferLength = std::min(sizeAnswer, kOrdovanCap);
      uint64_t have = std::min<uint64_t>(length, bufferLength);
      have = offset >= f.Size() ? 0 : std::min<uint64_t>(have, f.Size() - offset);
      std::string block;
      if (have && !f.Read(offset, static_cast<size_t>(have), block)) return std::nullopt;
      block.resize(bufferLength, '\0');
      return block;
    }
    return std::nullopt;
  }
}

// VerQueryValueA(block, "\") as Ordovan uses it: the first (at most) 52
// bytes of the root value in a zeroed VS_FIXEDFILEINFO. Bytes past the
// buffer read as zero.
std::string RootFixedInfo(const std::string& block) {
  auto at = [&block](size_t i) -> uint8_t { return i < block.size() ? static_cast<uint8_t>(block[i]) : 0; };
  auto u16 = [&at](size_t i) -> uint16_t { return static_cast<uint16_t>(at(i) | (at(i + 1) << 8)); };
  std::string fixed(kFixedInfoSize, '\0');
  const uint16_t valueLength = u16(2);
  size_t value = 0;
  if (static_cast<int8_t>(at(4)) >= 0x20) {
    size_t k = 4;  // 16-bit form: an ANSI key
    while (at(k) != 0) ++k;
    value = (k + 1 + 3) & ~static_cast<size_t>(3);
  } else {
    if (u16(4) != 0) return fixed;  // text: converted, never the signature
    size_t k = 6;
    while (u16(k) != 0) k += 2;
    value = (k + 2 + 3) & ~static_cast<size_t>(3);
  }
  for (size_t i = 0; i < std::min<size_t>(valueLength, kFixedInfoSize); ++i)
    fixed[i] = static_cast<char>(at(value + i));
  return fixed;
}

}  // namespace

bool StringSource::Read(uint64_t at, size_t n, std::string& out) {
  if (at > bytes_.size() || n > bytes_.size() - at) return false;
  out.assign(bytes_, static_cast<size_t>(at), n);
  return true;
}

bool FileSource::Read(uint64_t at, size_t n, std::string& out) {
  if (at > size_ || n > size_ - at) return false;
  if (!opened_) {
    opened_ = true;
    in_.open(path_, std::ios::binary);
  }
  if (!in_) return false;
  ++reads_;
  out.resize(n);
  in_.seekg(static_cast<std::streamoff>(at));
  in_.read(out.data(), static_cast<std::streamsize>(n));
  if (in_.gcount() != static_cast<std::streamsize>(n)) {
    in_.clear();
    return false;
  }
  return true;
}

std::string PeFileVersion::Text() const {
  return std::to_string(Major) + "." + std::to_string(Minor) + "." + std::to_string(Build) + "." +
         std::to_string(Revision);
}

std::optional<PeFileVersion> ReadPeFileVersion(ByteSource& file, const ResourceLanguages& langs) {
  std::optional<std::string> block;
  {
    View view(file);
    block = PeVersionBlock(view, langs);
  }
  if (!block) block = NeVersionBlock(file);
  if (!block) return std::nullopt;
  const std::string fixed = RootFixedInfo(*block);
  if (Le32(fixed, 0) != kFixedSignature) return std::nullopt;
  const uint32_t ms = Le32(fixed, 8), ls = Le32(fixed, 12);
  PeFileVersion v;
  v.Major = static_cast<uint16_t>(ms >> 16);
  v.Minor = static_cast<uint16_t>(ms & 0xFFFF);
  v.Build = static_cast<uint16_t>(ls >> 16);
  v.Revision = static_cast<uint16_t>(ls & 0xFFFF);
  return v;
}

std::optional<PeFileVersion> ReadPeFileVersion(const std::string& bytes, const ResourceLanguages& langs) {
  StringSource source(bytes);
  return ReadPeFileVersion(source, langs);
}

}  // namespace ordovan::lint
