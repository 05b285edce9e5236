// The file version of a Windows file as Ordovan sees it through version.dll
// (GetFileVersionInfoSizeA, GetFileVersionInfoA with at most 64,000 bytes,
// VerQueryValueA "\"), read from the file's own bytes on any system, in a
// few bounded reads. The rules are written down in PeVersion.cpp.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace ordovan::lint {

struct PeFileVersion {
  uint16_t Major = 0;
  uint16_t Minor = 0;
  uint16_t Build = 0;
  uint16_t Revision = 0;
  // The four parts joined by ".".
  std::string Text() const;
};

// Where the bytes of a file come from: positioned reads, nothing kept.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Reads n bytes at `at` into out (resized to n); false when they are not
  // all in the file.
  virtual bool Read(uint64_t at, size_t n, std::string& out) = 0;
};

class StringSource : public ByteSource {
 public:
  explicit StringSource(const std::string& bytes) : bytes_(bytes) {}
  uint64_t Size() const override { return bytes_.size(); }
  bool Read(uint64_t at, size_t n, std::string& out) override;

 private:
  const std::string& bytes_;
};

// A file on this system's disk, opened on the first read.
class FileSource : public ByteSource {
 public:
  FileSource(std::filesystem::path path, uint64_t size) : path_(std::move(path)), size_(size) {}
  uint64_t Size() const override { return size_; }
  bool Read(uint64_t at, size_t n, std::string& out) override;
  int Reads() const { return reads_; }

 private:
  std::filesystem::path path_;
  uint64_t size_;
  std::ifstream in_;
  bool opened_ = false;
  int reads_ = 0;
};

// The languages the resource search tries after the neutral one: those of
// the machine Ordovan runs on (Hungarian Windows: 0x040E for both).
struct ResourceLanguages {
  uint16_t User = 0x040E;
  uint16_t System = 0x040E;
};

// The file version version.dll gives for the file, or nothing when Ordovan
// would find none (ReadFileVersion false: no version resource, no root block
// with the 0xFEEF04BD signature, or a file version.dll cannot read).
std::optional<PeFileVersion> ReadPeFileVersion(ByteSource& file, const ResourceLanguages& langs = {});
std::optional<PeFileVersion> ReadPeFileVersion(const std::string& bytes,
                                               const ResourceLanguages& langs = {});

}  // namespace ordovan::lint
