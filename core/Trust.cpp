#include "core/Trust.h"

#include "core/Run.h"

namespace ordovan {

namespace {

std::string WithoutSeparator(std::string folder) {
  while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  return folder;
}

}  // namespace

ChangeQuestion ByTheUser(Run& run) {
  return [&run](const std::string& p) { return run.platform.security.UserMayChange(p); };
}

ChangeQuestion ByOthers(Run& run) {
  return [&run](const std::string& p) { return run.platform.security.OthersMayChange(p); };
}

std::string NearestExisting(const ChangeQuestion& mayChange, std::string folder, Changeable& answer) {
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  answer = mayChange(folder);
  while (answer == Changeable::Missing) {
    const size_t cut = folder.find_last_of('\\');
    if (cut == std::string::npos || cut < 2) break;
    folder.resize(cut);
    answer = mayChange(folder);
  }
  return folder;
}

bool IsReparsePoint(Run& run, const std::string& folder) {
  const std::string path = WithoutSeparator(folder);
  if (path.size() <= 3) return false;  // a drive's root is found by no search
  // The directory search reports the entry itself, not what it leads to.
  for (const FoundFile& found : run.platform.files.Find(path))
    if (found.Attributes & kAttrReparsePoint) return true;
  return false;
}

std::string FirstRepointable(Run& run, const std::string& path, const ChangeQuestion& mayChange) {
  const std::string full = WithoutSeparator(path);
  // Each folder below the drive's root, the shortest first.
  for (size_t cut = full.find('\\', 3); ; cut = full.find('\\', cut + 1)) {
    std::string folder = full.substr(0, cut);
    if (folder.size() > 3 && IsReparsePoint(run, folder)) {
      const std::string parent = folder.substr(0, folder.find_last_of('\\'));
      if (mayChange(folder) != Changeable::No ||
          mayChange(parent.size() == 2 ? parent + "\\" : parent) == Changeable::Yes)
        return folder;
    }
    if (cut == std::string::npos) break;
  }
  return "";
}

void GuardTargetFolder(Run& run, const std::string& folder) {
  if (!run.raisedRights || !run.untrusted) return;
  const std::string target = WithoutSeparator(folder);
  const ChangeQuestion others = ByOthers(run);
  Changeable answer = Changeable::No;
  const std::string decides = NearestExisting(others, target, answer);
  // To be created in a folder others may change: they could have made it
  // first, as a link to where they please.
  if (answer == Changeable::Yes && decides.size() < target.size()) {
    run.untrusted("others than administrators may change " + decides);
    return;
  }
  const std::string link = FirstRepointable(run, target, others);
  if (!link.empty()) run.untrusted("others than administrators may re-point " + link);
}

}  // namespace ordovan
