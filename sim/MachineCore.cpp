/*
 * Resolves paths for the in-memory machine and counts failable port calls for fault injection.
 * Full first normalizes a path against currentFolder. FollowLinks then swaps any leading part that
 * matches a link for that link's target. The free helpers split and compare the resulting
 * backslash paths.
 */
#include "sim/MachineCore.h"

#include <vector>

#include "sim/AnsiText.h"

namespace ordovan::sim {

std::string ParentOf(const std::string& full) {
  size_t p = full.find_last_of('\\');
  if (p == std::string::npos) return "";
  return full.substr(0, p);
}

std::string NameOf(const std::string& full) {
  size_t p = full.find_last_of('\\');
  return p == std::string::npos ? full : full.substr(p + 1);
}

// The separator check keeps "C:\AB" from counting as below "C:\A".
bool AtOrBelow(const std::string& path, const std::string& f) {
  return path == f ||
         (path.size() > f.size() && path.compare(0, f.size(), f) == 0 && path[f.size()] == '\\');
}

void MachineCore::SetOs(int32_t platformId, int32_t major, int32_t minor, const std::string& csd) {
  os_.PlatformId = platformId;
  os_.MajorVersion = major;
  os_.MinorVersion = minor;
  // The build number is always 1000, and setting a version clears a failure that
  // SetVersionQueryFails asked for.
  os_.BuildNumber = 1000;
  os_.ServicePackText = csd;
  versionFails_ = false;
}

bool MachineCore::Fails() {
  ++calls;
  // The kill is checked before the failure, so when killAt equals failAt the call throws instead
  // of returning true.
  if (calls == killAt) throw ProcessKilled{calls};
  return calls == failAt;
}

std::string MachineCore::Full(const std::string& path) const {
  return FollowLinks(Normalized(path));
}

std::string MachineCore::FollowLinks(const std::string& full) const {
  std::string r = full;
  // A link may lead through another; a loop ends after a few rounds.
  for (int round = 0; round < 8 && !links.empty(); ++round) {
    const std::string upper = Upper(r);
    bool followed = false;
    // Links are tried in map key order, and the first whose folder holds the path wins; the match
    // ignores case, but the rest of the path keeps its own.
    for (const auto& [link, target] : links) {
      const std::string l = Upper(Normalized(link));
      if (AtOrBelow(upper, l)) {
        r = Normalized(target) + r.substr(l.size());
        followed = true;
        break;
      }
    }
    if (!followed) break;
  }
  return r;
}

std::string MachineCore::Normalized(const std::string& path) const {
  std::string p = path;
  for (char& c : p)
    if (c == '/') c = '\\';
  // A path without a drive letter is taken as relative to currentFolder: "A\..\B" under "C:\"
  // gives "C:\B".
  if (!(p.size() >= 2 && p[1] == ':')) {
    std::string base = currentFolder;
    if (!base.empty() && base.back() != '\\') base += '\\';
    p = base + p;
  }
  // fold "." and ".." and doubled separators
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= p.size()) {
    size_t e = p.find('\\', start);
    if (e == std::string::npos) e = p.size();
    std::string part = p.substr(start, e - start);
    if (part == "..") {
      // A ".." never removes the drive, so "C:\.." stays "C:\".
      if (parts.size() > 1) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = e + 1;
  }
  std::string r;
  for (size_t i = 0; i < parts.size(); ++i) r += (i ? "\\" : "") + parts[i];
  // A bare drive gets its trailing separator back: "C:" becomes "C:\".
  if (parts.size() == 1) r += "\\";
  return r;
}

}  // namespace ordovan::sim
