// Every Hungarian text of the program, named by what it says. Utf8() gives
// the text in UTF-8 as written in Texts.cpp; it reaches files, the registry
// and the A-APIs only after Run::Text() has converted it once to the
// machine's ANSI code page. Blanks inside the texts are part of them.
#pragma once

namespace ordovan::tx {

enum Id : int {
  // The program's title: the caption of message boxes that name none.
  ProgramTitle,

  // Start-up
  ProblemCaption,
  ServicePackLine1,
  ServicePackLine2,
  RestartLead,
  RestartDefaultTail,
  RestartNtTail,
  Restart9xTail,

  // Run log frame
  HeaderRule,
  HeaderStart,
  HeaderDash,
  ClosingDash,
  ClosingRule,
  CopyErrors,
  ProtectedFiles,
  TlbErrors,
  DllErrors,
  ClosingEnd,
  ExitStatus,

  // Preparation
  CentralFieldLog,
  ErrorCaption,
  CentralMissing,
  CentralDamaged,
  DateDiffers,
  SizeDiffers,
  LstAnd,
  InstallLstBetween,
  OperatingSystem,
  ColumnHeader,
  VersionCheckCaption,
  VersionCheckFailed,

  // Finish
  CheckError,
  CheckDone,
  ExitNt,
  Exit9x,
  Starting,
  RunTime,
  Seconds,
  NoListLine1,
  NoListLine2,

  // Component list
  OsAll,
  OsUnknown,

  // Folders
  MacroUnknownLead,
  MacroUnknownTail,

  // Component pass
  SourceMissingLog,
  NotFound,
  NoFolderLead,
  NotUpdatableTail,
  NoFileLead,
  NotCheckableTail,
  // A copy that failed for another reason (a full disk, no rights); the
  // text goes on with NotUpdatableTail.
  CopyFailedLead,
  RestartRequired,
  AlreadyRestarted,
  SizeLineVer,
  SizeLineSize,

  // Another run held the repair lock past the time this run may wait.
  RepairLockTimedOut,

  // A write that did not happen, and why (unattended runs)
  WriteFailed,
  ErrorCode,
  ReasonNotFound,
  ReasonAccessDenied,
  ReasonInUse,
  ReasonDiskFull,
  LogUnwritable,
  ShortcutItem,
  UninstallItem,

  // Replacing files in use
  BootstrapNeeded,
  BootstrapSource,
  BootstrapTarget,
  NtMoveFileEx,

  // Registration
  LogCopied,
  LogExeOk,
  LogTlbOk,
  LogTlbFailed,
  LogDllOk,
  LogDllFailed,
  LogVerifyTlbOk,
  LogVerifyTlbFailed,
  LogVerifyDllOk,
  LogVerifyDllFailed,
  ListCopied,
  ListExeOk,
  ListTlbOk,
  ListTlbFailed,
  ListDllOk,
  ListDllFailed,
  RightsCaption,
  RightsLine1,
  RightsLine2,

  // Start menu
  StartMenuRebuild,
  StartMenuName,
  StartMenuIcon,
  StartMenuTitle,
  StartMenuBLink,
  StartMenuSLink,
  StartMenuArgs,
  DesktopCopy,

  // Windows
  FrameCheck,
  FrameOperations,
  FrameErrors,
  ExitButton,
  CaptionFull,
  Caption,
  SplashBanner,
  RestartCaption,

  Count  // the number of texts, not a text
};

// The text in UTF-8.
const char* Utf8(Id id);

}  // namespace ordovan::tx
