// The file version of a Windows PE file, read from its own bytes: the
// RT_VERSION resource, its VS_VERSIONINFO and the root VS_FIXEDFILEINFO.
// Works on any system; every offset is checked against the bytes given, so
// any input, however damaged, gives either a version or nothing.
#pragma once

#include <cstdint>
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

// The file version of the PE image in `bytes`, or nothing when the bytes are
// no PE image, carry no version resource, or its root block is missing or
// lacks the 0xFEEF04BD signature (what GetDLLVersion treats as unversioned).
std::optional<PeFileVersion> ReadPeFileVersion(const std::string& bytes);

}  // namespace ordovan::lint
