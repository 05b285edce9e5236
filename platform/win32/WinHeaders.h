// <windows.h> for the Win32 side, without the A/W macros that would rename
// the ports' own methods (DeleteFile, CopyFile, MoveFile, MoveFileEx, MessageBox).
// Every Win32 file takes <windows.h> through this header, never directly,
// and before any other SDK header; call the A or W forms by name.
#pragma once

#include <windows.h>

#undef DeleteFile
#undef CopyFile
#undef MoveFileEx
#undef MoveFile
#undef MessageBox
#undef GetVersionEx
