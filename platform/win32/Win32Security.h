// Tokens and file security for the security port: what kind of token the
// process has, who may change a file or folder, and a hold that keeps a
// file from changing.
#pragma once

#include "platform/win32/WinHeaders.h"

#include "platform/Ports.h"

namespace ordovan {

TokenKind ProcessTokenKind();
Changeable UserMayChangePath(const std::string& path);
Changeable OthersMayChangePath(const std::string& path);
std::unique_ptr<FileHold> HoldFileAgainstChange(const std::string& path);
std::unique_ptr<FileHold> HoldFolderAgainstChange(const std::string& path);

}  // namespace ordovan
