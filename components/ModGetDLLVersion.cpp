/*
 * Reads a file's version from its version resource, and parses and compares version texts.
 * GetDLLVersion decodes the fixed-info block that GetFixedFileInfo returns. ParseVersion builds
 * the same VersionInfo from list text, so IsOlderVersion can compare an installed file with a
 * required version.
 */
#include "components/ModGetDLLVersion.h"

#include <algorithm>
#include <cstring>

#include "core/Numbers.h"
#include "core/Run.h"

namespace ordovan {

namespace {

uint32_t U32At(const std::string& block, size_t at) {
  uint32_t v = 0;
  // Little-endian: the first byte is the lowest.
  for (size_t k = 0; k < 4; ++k)
    v |= static_cast<uint32_t>(static_cast<uint8_t>(block[at + k])) << (8 * k);
  return v;
}

std::string VersionText(const VersionInfo& v) {
  return std::to_string(v.Major) + "." + std::to_string(v.Minor) + "." +
         std::to_string(v.Build) + "." + std::to_string(v.Revision);
}

}  // namespace

std::string GetFixedFileInfo(Run& run, const std::string& sPath) {
  std::string block(kFixedFileInfoSize, '\0');
  VersionsPort& versions = run.platform.versions;
  const uint32_t n = versions.GetFileVersionInfoSizeA(sPath);
  if (n == 0) return block;
  // At most kVersionInfoCap bytes of the resource are read.
  const uint32_t length = std::min(n, kVersionInfoCap);
  std::string buffer;
  if (!versions.GetFileVersionInfoA(sPath, length, buffer)) return block;
  std::string root;
  if (!versions.VerQueryRootValue(buffer, root)) return block;
  // A root shorter than 52 bytes leaves the rest of the block zero.
  std::memcpy(block.data(), root.data(), std::min(root.size(), kFixedFileInfoSize));
  return block;
}

bool GetDLLVersion(Run& run, const std::string& sPath, VersionInfo& info) {
  const std::string block = GetFixedFileInfo(run, sPath);
  info = VersionInfo{};
  // The all-zero block returned on any failure fails this check, and the result is Size -1 with
  // false.
  if (U32At(block, 0) != kFixedFileInfoSignature) {
    info.Size = -1;
    return false;
  }
  // Offsets 8 and 12 hold the file version's high and low halves: ms 0x00050002 and ls 0x0003000A
  // give 5.2.3.10.
  const uint32_t ms = U32At(block, 8);
  const uint32_t ls = U32At(block, 12);
  info.Major = static_cast<int32_t>(ms >> 16);
  info.Minor = static_cast<int32_t>(ms & 0xFFFF);
  info.Build = static_cast<int32_t>(ls >> 16);
  info.Revision = static_cast<int32_t>(ls & 0xFFFF);
  info.Text = VersionText(info);
  std::optional<int64_t> length = run.platform.files.FileLength(sPath);
  // Size is -1 when the length is unknown or above INT32_MAX.
  info.Size = length && *length <= INT32_MAX ? static_cast<int32_t>(*length) : -1;
  return true;
}

std::optional<VersionInfo> ParseVersion(const std::string& sText) {
  VersionInfo v;
  std::string rest = sText;
  int32_t* leading[] = {&v.Major, &v.Minor, &v.Build};
  for (int32_t* part : leading) {
    size_t dot = rest.find('.');
    // Fewer dots leave the later leading parts zero: "6.1" gives Major 6, then Revision 1, so
    // 6.0.0.1. An empty text gives 0.0.0.0.
    if (dot == std::string::npos) break;
    std::optional<int32_t> n = ReadWholeNumber(rest.substr(0, dot));
    if (!n) return std::nullopt;
    *part = *n;
    rest.erase(0, dot + 1);
  }
  // Whatever is left, dots and all, is the revision.
  if (!rest.empty()) {
    std::optional<int32_t> n = ReadWholeNumber(rest);
    if (!n) return std::nullopt;
    v.Revision = *n;
  }
  v.Text = VersionText(v);
  // Size is 0 here, while GetDLLVersion's failure gives -1.
  v.Size = 0;
  return v;
}

bool IsOlderVersion(const VersionInfo& installed, const VersionInfo& required) {
  const VersionInfo& i = installed;
  const VersionInfo& r = required;
  if (i.Major != r.Major) return i.Major < r.Major;
  if (i.Minor != r.Minor) return i.Minor < r.Minor;
  if (i.Build != r.Build) return i.Build < r.Build;
  return i.Revision < r.Revision;
}

}  // namespace ordovan
