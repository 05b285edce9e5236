// What a run with administrator rights may trust: folders no one else can
// re-point, and target folders no one else could have prepared for it.
#pragma once

#include <functional>
#include <string>

#include "platform/Ports.h"

namespace ordovan {

class Run;

using ChangeQuestion = std::function<Changeable(const std::string&)>;
// Who may change a path: the user's own token, or anyone but administrators
// by the files' own security.
ChangeQuestion ByTheUser(Run& run);
ChangeQuestion ByOthers(Run& run);

// A folder that does not exist yet is made in the nearest one that does:
// that one decides who may put files there. Returns it (no trailing "\")
// with the question's answer for it.
std::string NearestExisting(const ChangeQuestion& mayChange, std::string folder, Changeable& answer);

// True when the folder itself (not what it leads to) is a reparse point: a
// junction, a symbolic link, a mount point.
bool IsReparsePoint(Run& run, const std::string& folder);

// The first folder on the path, from the drive's root down, that is a
// reparse point which could be re-pointed: the question finds it, or the
// folder that holds it, changeable. Empty when there is none.
std::string FirstRepointable(Run& run, const std::string& path, const ChangeQuestion& mayChange);

// Before a run with raised rights writes into a target folder: one it is
// about to create where others may change the nearest existing folder, or
// one that is (or lies below) a reparse point others could re-point, is
// reported through Run::untrusted.
void GuardTargetFolder(Run& run, const std::string& folder);

}  // namespace ordovan
