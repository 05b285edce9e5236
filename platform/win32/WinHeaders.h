// <windows.h> for the Win32 side, without the A/W macros that would rename
// the ports' own methods (DeleteFile, CopyFile, MoveFile, MoveFileEx, MessageBox).
// Include this first in every Win32 file, and call the A or W forms by name.
#pragma once

#include <windows.h>

#undef DeleteFile
#undef CopyFile
#undef MoveFileEx
#undef MoveFile
#undef MessageBox
#undef GetVersionEx
