// File versions: the version resource of a file and the version texts of
// INSTALL.LST.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace ordovan {

class Run;

struct VersionInfo {
  int32_t Major = 0;
  int32_t Minor = 0;
  int32_t Build = 0;
  int32_t Revision = 0;
  std::string Text = "0.0.0.0";
  int32_t Size = 0;
};

constexpr uint32_t kFixedFileInfoSignature = 0xFEEF04BDu;
constexpr size_t kFixedFileInfoSize = 52;
constexpr uint32_t kVersionInfoCap = 64000;

// The 52-byte VS_FIXEDFILEINFO root block, all zero when there is none.
std::string ReadFixedFileInfo(Run& run, const std::string& path);
bool ReadFileVersion(Run& run, const std::string& path, VersionInfo& info);
// Empty optional when a part does not fit in 32 bits.
std::optional<VersionInfo> ParseVersion(const std::string& text);
bool IsOlderVersion(const VersionInfo& installed, const VersionInfo& required);

}  // namespace ordovan
