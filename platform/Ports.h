// The ports: everything the program's logic needs from Windows, as small
// abstract interfaces. The Win32 build implements them in platform/win32;
// the in-memory machine (sim/) implements them for the tests and the lint.
//
// Texts are byte strings in the machine's ANSI code page, as in the A-APIs.
// No port throws: failure comes back in the result.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ordovan {

// ---------------------------------------------------------------- system

struct OsVersionRecord {
  int32_t MajorVersion = -1;
  int32_t MinorVersion = -1;
  int32_t BuildNumber = -1;
  int32_t PlatformId = -1;
  std::string ServicePackText;  // szCSDVersion, cut at its first NUL
};

struct LocalTime {
  int32_t Year = 0, Month = 0, Day = 0;
  int32_t Hour = 0, Minute = 0, Second = 0, Milliseconds = 0;
  bool operator==(const LocalTime&) const = default;
};

// Acquired: the lock was free (or already ours). AcquiredAfterWait: another
// process held it, or died holding it. TimedOut: still held when the wait
// ran out; a name taken by an object this process may not open (a deny-all
// DACL, an object of another kind) is held too, never "no lock". Failed:
// the system has no such object for this process at all.
enum class LockResult { Acquired, AcquiredAfterWait, TimedOut, Failed };
constexpr uint32_t kWaitForever = 0xFFFFFFFFu;  // INFINITE
// The kinds of process token on Windows Vista and later: a standard
// account's, an administrator's filtered one (before the elevation prompt),
// an elevated one, and a full one that was never filtered (User Account
// Control off, the built-in Administrator, SYSTEM).
enum class TokenKind { None, Standard, Limited, Elevated, Full };

enum class Changeable { No, Yes, Missing };

// A file or folder held open against change; dropping it closes it.
class FileHold {
 public:
  virtual ~FileHold() = default;
  // The path of what the handle holds, as the system resolves it: every
  // junction, symbolic link, mount point, SUBST drive and short name
  // replaced by what it stands for (GetFinalPathNameByHandleA, without
  // its "\\?\"). Empty when the system cannot tell (before Vista).
  virtual std::string HeldPath() = 0;
};

constexpr uint32_t kAttrReparsePoint = 0x400;

class SystemPort {
 public:
  virtual ~SystemPort() = default;
  // GetVersionExA with dwOSVersionInfoSize = 148; false when the call fails.
  virtual bool GetVersionExA(OsVersionRecord& out) = 0;
  // Raw results of GetWindowsDirectoryA / GetSystemDirectoryA called with a
  // 255-byte buffer of blanks: the return value and the buffer as filled.
  virtual int32_t GetWindowsDirectoryA(std::string& buffer) = 0;
  virtual int32_t GetSystemDirectoryA(std::string& buffer) = 0;
  // Full path of the running program file (GetModuleFileNameA).
  virtual std::string ModulePath() = 0;
  // The argument text the process was started with, without the program's
  // own path.
  virtual std::string CommandLine() = 0;
  virtual LocalTime Now() = 0;
  // Waits this long (Sleep).
  virtual void Pause(uint32_t milliseconds) = 0;
  // True when another process of this program is already running.
  virtual bool AnotherInstanceRunning() = 0;
  // The user's decimal separator (LOCALE_SDECIMAL).
  virtual std::string DecimalSeparator() = 0;
  // This program's own version resource: major, minor, revision (the
  // fourth part of the file version). Empty when it cannot be read.
  virtual std::optional<std::vector<int32_t>> OwnVersion() = 0;
  // UTF-8 -> ANSI code page of the machine.
  virtual std::string Utf8ToAnsi(const std::string& utf8) = 0;
  // A line for a debugger (OutputDebugStringA); nothing a user sees.
  virtual void DebugTrace(const std::string& text) = 0;
  // What the process's token is (Windows Vista and later); None before
  // Vista and on Windows 9x, where the question does not exist.
  virtual TokenKind ProcessToken() = 0;
  // Gives up this process's claim of being the running instance, so that
  // an instance it starts and waits for passes the instance test.
  virtual void ReleaseInstanceMark() = 0;

  // Who may change a file or a folder. "Change" means any of the rights
  // that alter it or what it holds: write data (a folder: add a file),
  // append data (add a subfolder), write attributes, delete, change the
  // permissions or the owner, and for a folder delete a child.
  //
  // UserMayChange asks the system's access check for this process's own
  // token. OthersMayChange reads the file's security alone, for no one's
  // token: No only when the owner is Administrators, SYSTEM or
  // TrustedInstaller and no one else is granted a right that changes it.
  // Both answer Yes when they cannot tell, and Missing when the path does
  // not exist.
  virtual Changeable UserMayChange(const std::string& path) = 0;
  virtual Changeable OthersMayChange(const std::string& path) = 0;
  // Opens the file for reading and keeps it open until the hold is
  // dropped, sharing it for reading only: meanwhile no one can write,
  // delete or rename it. Null when it cannot be opened so.
  virtual std::unique_ptr<FileHold> HoldAgainstChange(const std::string& path) = 0;
  // True for a process of the local system account in session 0, such as a
  // deployment tool's service: it has no desktop that anyone sees. False
  // on systems without sessions.
  virtual bool RunsAsSystemWithoutDesktop() = 0;
  // True when the process's window station is not visible (its UOI_FLAGS
  // lack WSF_VISIBLE): a scheduled task run whether a user is logged on or
  // not, a service of any account. No one sees its windows. False where
  // the system has no window stations (Windows 95, 98 and Me) or cannot
  // tell.
  virtual bool WindowStationHidden() = 0;
  // The system's folder for temporary files (GetTempPathA), with its
  // trailing "\"; empty when the system names none.
  virtual std::string TempFolder() = 0;
  // Opens a folder (a junction or link on its path is followed, and
  // HeldPath tells where it led) and keeps it open until the hold is dropped, sharing it
  // for reading and writing but not for deleting: meanwhile no one can
  // rename or delete it, nor any folder above it. Null when it cannot be
  // opened so.
  virtual std::unique_ptr<FileHold> HoldFolder(const std::string& path) = 0;
  // The machine-wide lock of one installation (a named mutex), held by
  // this process until ReleaseRepairLock or its end. The name is used as
  // given (the logic adds "Global\" where the system knows it). A holder
  // that died leaves the lock free: AcquiredAfterWait, since it may have
  // changed what it was repairing. While waiting, the windows of this
  // thread keep getting their messages.
  //
  // Where the system offers it (Vista and later, a token with the
  // Administrators group), the lock lives in a private namespace whose
  // boundary names Administrators, so no one without administrator rights
  // can make or hold it first; elsewhere it is the global name itself.
  virtual LockResult AcquireRepairLock(const std::string& name, uint32_t timeoutMs) = 0;
  virtual void ReleaseRepairLock() = 0;
  // The identity of a folder, the same for every spelling of it (8.3 or
  // long names, a UNC path or a mapped drive, SUBST, a junction): its
  // volume and file index. Empty when it cannot be read (Windows 9x opens
  // no folder as a file; a missing folder).
  virtual std::string FolderIdentity(const std::string& path) = 0;

  // ---- what several runs and several products share on one machine
  // This process's id (GetCurrentProcessId).
  virtual uint32_t ProcessId() = 0;
  // A run's mark (a named mutex, machine-wide by its name like the repair
  // lock), held until the process ends: the system lets it go when the
  // process dies. ClaimRunMark is false when the name already exists (the
  // mark of another live run) or cannot be made; RunMarkAlive tells whether
  // a live process holds the mark (true also when it exists but may not be
  // opened).
  virtual bool ClaimRunMark(const std::string& name) = 0;
  virtual bool RunMarkAlive(const std::string& name) = 0;
  // The lock over the lists that several products write (a named mutex,
  // made so that every user may take it): held for one read-change-write,
  // never while a window waits. Waits at most timeoutMs; nests.
  virtual LockResult AcquireSharedListsLock(const std::string& name, uint32_t timeoutMs) = 0;
  virtual void ReleaseSharedListsLock() = 0;
};

// ----------------------------------------------------------------- files

constexpr uint32_t kAttrReadOnly = 0x01;
constexpr uint32_t kAttrHidden = 0x02;
constexpr uint32_t kAttrSystem = 0x04;
constexpr uint32_t kAttrDirectory = 0x10;
constexpr uint32_t kAttrArchive = 0x20;
constexpr uint32_t kAttrNormal = 0x80;

struct FoundFile {
  std::string Name;  // file name only
  uint32_t Attributes = 0;
};

enum class ReadResult { Line, End, Error };

class LineReader {
 public:
  virtual ~LineReader() = default;
  // Reads the next line, without its end (CR LF, CR or LF).
  virtual ReadResult ReadLine(std::string& line) = 0;
};

class LineWriter {
 public:
  virtual ~LineWriter() = default;
  // Writes the text and CR LF; false when the write failed.
  virtual bool WriteLine(const std::string& text) = 0;
  // Flushes what was written to the disk and closes: the file is complete
  // there before anyone renames it into place. False when either failed.
  virtual bool Close() = 0;
};

class BlockReader {
 public:
  virtual ~BlockReader() = default;
  // Reads exactly n bytes into buffer; false on an error or short read.
  virtual bool Read(char* buffer, uint32_t n) = 0;
};

// What every files port promises (the in-memory machine and Windows alike;
// tests/portrules holds one table of cases that runs on both):
//
// Line ends. A text line ends at CR LF, at CR alone or at LF alone; the
// last line needs no end. Lines are written with CR LF.
//
// Sharing. A file in use as a loaded program or DLL can be found, measured,
// read (ReadAll, OpenForReading, OpenBinary) and copied from, but not
// deleted, overwritten (CopyFile onto it, OpenForWriting) or appended to.
// A file that another program holds open without sharing cannot be opened
// at all: reads and copies from it fail.
//
// Case. Names compare as Windows compares them in code page 1250: "á" and
// "Á", "ő" and "Ő", "ű" and "Ű" are the same letter, as are "a" and "A".
//
// Attributes. Read-only files cannot be rewritten, appended to, copied
// onto or deleted. OpenForWriting rewrites an existing hidden or system
// file and keeps those attributes (Windows' CREATE_ALWAYS refuses the file
// unless asked with the same attributes); AppendLine appends to one.
// CopyFile onto an existing hidden file fails, as CopyFileA does.
//
// Rights. On the NT family a standard user may not write where only
// administrators may: the Windows and system folders, Program Files, the
// all-users profile. Such writes fail (Windows: ERROR_ACCESS_DENIED), and
// so does MoveFileEx with kMoveFileDelayUntilReboot, which writes below
// HKEY_LOCAL_MACHINE.
//
// Replacing. A complete file goes over another by one rename: MoveFileEx
// with kMoveFileReplaceExisting (and kMoveFileWriteThrough) replaces an
// ordinary target, also a hidden one, and fails on a target in use as a
// loaded program or DLL or held open by another program, leaving both
// files as they were. MoveFile renames only onto a free name. Windows 95,
// 98 and Me have no MoveFileEx (ERROR_CALL_NOT_IMPLEMENTED): there the
// target is deleted and the file renamed with MoveFile. FlushFile writes
// what the system still caches of a file to the disk. A write that finds
// the disk full fails with ERROR_DISK_FULL and leaves no partial file
// where it made a new one (CopyFile removes its unfinished target).
class FilesPort {
 public:
  virtual ~FilesPort() = default;
  // Directory search (FindFirstFileA / FindNextFileA) for a name or a
  // pattern; every match with its attributes. Empty when nothing matches.
  virtual std::vector<FoundFile> Find(const std::string& pattern) = 0;
  virtual std::optional<int64_t> FileLength(const std::string& path) = 0;
  // Last-write time in local time.
  virtual std::optional<LocalTime> LastWriteTime(const std::string& path) = 0;
  virtual bool SetAttributes(const std::string& path, uint32_t attributes) = 0;
  // Creates one folder level.
  virtual bool CreateFolder(const std::string& path) = 0;
  virtual bool SetCurrentFolder(const std::string& path) = 0;
  virtual bool DeleteFile(const std::string& path) = 0;
  // CopyFileA: keeps the last-write time of the source.
  virtual bool CopyFile(const std::string& source, const std::string& target,
                        bool failIfExists) = 0;
  // MoveFileExA with the given flags (5 = delay until reboot + replace).
  virtual bool MoveFileEx(const std::string& source, const std::string& target,
                          uint32_t flags) = 0;
  // MoveFileA: renames onto a name that does not exist.
  virtual bool MoveFile(const std::string& source, const std::string& target) = 0;
  // FlushFileBuffers on the file opened for writing.
  virtual bool FlushFile(const std::string& path) = 0;
  // Whole content of a file; empty optional when it cannot be read.
  virtual std::optional<std::string> ReadAll(const std::string& path) = 0;
  virtual std::unique_ptr<LineReader> OpenForReading(const std::string& path) = 0;
  // Creates or truncates (a hidden or system file stays so).
  virtual std::unique_ptr<LineWriter> OpenForWriting(const std::string& path) = 0;
  // Opens for appending (creating the file, not the folder), writes the text
  // and CR LF, closes.
  virtual bool AppendLine(const std::string& path, const std::string& text) = 0;
  virtual std::unique_ptr<BlockReader> OpenBinary(const std::string& path) = 0;
  // The Win32 error code of the call that just failed (GetLastError); ask
  // right after the failing call, before any other call of any port.
  virtual uint32_t LastError() = 0;

  // Why a replacement was refused, asked only after a refusal: opens the
  // existing file for writing and lets it go at once, changing nothing.
  // 0 when it opens; else the system's error: a sharing violation while a
  // program holds it or runs it, access denied when rights or its
  // attributes refuse.
  virtual uint32_t WriteOpenError(const std::string& path) = 0;
  // True when the path lies on a network drive (GetDriveTypeA of its root
  // is DRIVE_REMOTE, or a "\\server\share" path).
  virtual bool OnNetworkDrive(const std::string& path) = 0;
  // The short (8.3) spelling of an existing path (GetShortPathNameA); the
  // path as given when it has none or the call fails.
  virtual std::string ShortPath(const std::string& path) = 0;
  // The path as a delayed move records it for the boot (see MoveFileEx):
  // the name the code that carries the moves out at boot reads.
  virtual std::string PathAtBoot(const std::string& path) = 0;
};

constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorPathNotFound = 3;
constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorSharingViolation = 32;
constexpr uint32_t kErrorLockViolation = 33;
constexpr uint32_t kErrorHandleDiskFull = 39;
constexpr uint32_t kErrorCallNotImplemented = 120;
constexpr uint32_t kErrorDiskFull = 112;
constexpr uint32_t kErrorFileExists = 80;
constexpr uint32_t kErrorAlreadyExists = 183;
constexpr uint32_t kErrorUserMappedFile = 1224;

constexpr uint32_t kMoveFileReplaceExisting = 0x1;
constexpr uint32_t kMoveFileDelayUntilReboot = 0x4;
constexpr uint32_t kMoveFileWriteThrough = 0x8;

// -------------------------------------------------------------- registry

// A registry key: as wide as the system's HKEY handle.
using RegKey = uintptr_t;
// The predefined keys as <winreg.h> makes them: a 32-bit value, sign-extended
// to the width of a handle.
constexpr RegKey PredefinedKey(uint32_t value) {
  return static_cast<RegKey>(static_cast<intptr_t>(static_cast<int32_t>(value)));
}
constexpr RegKey kHkeyCurrentUser = PredefinedKey(0x80000001u);
constexpr RegKey kHkeyLocalMachine = PredefinedKey(0x80000002u);
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegExpandSz = 2;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;
constexpr uint32_t kKeyAccess3F = 0x3F;

// A thin mirror of the ANSI registry calls; results are Win32 error codes.
//
// Strings. A REG_SZ value comes back with exactly the bytes it was stored
// with: its terminating NUL when the writer counted it, none when it did
// not (nothing is added), and any NUL inside it. (Writing one without its
// NUL is not a way to get such a value: RegSetValueExA counts a NUL that
// follows the given bytes, and a std::string always has one.)
//
// Rights. On the NT family a standard user may read HKEY_LOCAL_MACHINE but
// not write it: RegOpenKeyExA asking for any write access (0x3F asks for
// KEY_SET_VALUE and KEY_CREATE_SUB_KEY), RegCreateKeyExA, and
// RegSetValueExA on a key opened for reading all give 5 (access denied).
// HKEY_CURRENT_USER is the user's own.
class RegistryPort {
 public:
  virtual ~RegistryPort() = default;
  virtual int32_t RegOpenKeyA(RegKey root, const std::string& subKey, RegKey& out) = 0;
  virtual int32_t RegOpenKeyExA(RegKey root, const std::string& subKey, uint32_t access,
                                RegKey& out) = 0;
  // With data == nullptr: gives the kind and the size in bytes. Otherwise
  // reads at most `size` bytes into *data (resized to what was read) and
  // sets size to the bytes of the value.
  virtual int32_t RegQueryValueExA(RegKey key, const std::string& name, uint32_t& type,
                                   std::string* data, uint32_t& size) = 0;
  virtual int32_t RegCloseKey(RegKey key) = 0;
  virtual int32_t RegCreateKeyExA(RegKey root, const std::string& subKey, uint32_t access,
                                  RegKey& out) = 0;
  virtual int32_t RegSetValueExA(RegKey key, const std::string& name, uint32_t type,
                                 const std::string& data) = 0;
};

// -------------------------------------------------------------- versions

class VersionsPort {
 public:
  virtual ~VersionsPort() = default;
  virtual uint32_t GetFileVersionInfoSizeA(const std::string& path) = 0;
  // Fills buffer (resized to length) with the file's version resource.
  virtual bool GetFileVersionInfoA(const std::string& path, uint32_t length,
                                   std::string& buffer) = 0;
  // VerQueryValueA(buffer, "\\"): the bytes of the root block.
  virtual bool VerQueryRootValue(const std::string& buffer, std::string& value) = 0;
};

// ------------------------------------------------------------- processes

enum class ShowState { NormalFocus, MinimizedFocus, Hidden };

struct ProgramEnded {
  int32_t code;
};

enum class ElevationResult { Done, Declined, Failed };

class ProcessesPort {
 public:
  virtual ~ProcessesPort() = default;
  // Starts a command line without waiting; the current folder is the
  // working folder. False when it could not be started.
  virtual bool Start(const std::string& commandLine, ShowState show) = 0;
  // Ends the process with the code as exit status. Does not return.
  [[noreturn]] virtual void EndProcess(int32_t code) = 0;
  // Starts this program's file again with administrator rights
  // (ShellExecuteEx, verb "runas") with the given argument text, in the current folder, and
  // waits for it to end. Done: it ran, exitCode is its exit status.
  // Declined: the user refused the elevation prompt. Failed: it could not
  // be started, or its exit status could not be read.
  // program is the program file to start (the logic names it by its
  // final path, so that the elevated copy runs from what it checks).
  virtual ElevationResult StartElevatedAndWait(const std::string& program,
                                               const std::string& parameters,
                                               int32_t& exitCode) = 0;
};

// ---------------------------------------------------------- setup toolkit

class SetupToolkitPort {
 public:
  virtual ~SetupToolkitPort() = default;
  // DllRegisterServer through LoadLibrary: 0 success, kErrorAccessDenied
  // (a standard user on the NT family: the server's keys live below
  // HKEY_LOCAL_MACHINE), anything else failure.
  virtual int16_t DLLSelfRegister(const std::string& path) = 0;
  // Registers a type library: 0 success, kErrorAccessDenied, anything else
  // failure.
  virtual int16_t RegisterTLB(const std::string& path) = 0;
  // Creates programsFolder\<group>\<name>.lnk for the target and its
  // arguments (the caller has made the group's folder). Non-zero on success.
  //
  // privateGroup and parent ("$(Programs)") are the toolkit's own way of
  // naming that folder: the per-user Programs folder for a private group,
  // the common one otherwise. The caller has already looked the folder up
  // for the same flag and passes it as programsFolder, which is where the
  // link goes; the Win32 side does not read privateGroup or parent (the
  // in-memory machine records them).
  virtual int32_t CreateShellLink(const std::string& group, const std::string& name,
                                   const std::string& target, const std::string& arguments,
                                   bool privateGroup, const std::string& parent,
                                   const std::string& programsFolder) = 0;
};

class FileProtectionPort {
 public:
  virtual ~FileProtectionPort() = default;
  // SfcIsFileProtected(0, name): non-zero result, and the last error code.
  virtual bool SfcIsFileProtected(const std::string& path, uint32_t& lastError) = 0;
};

// ----------------------------------------------------------- shell links

struct ShortcutInfo {
  std::string LinkFile;
  std::string Target;
  std::string WorkingDir;
  std::string Arguments;
  std::string IconFile;
  int32_t IconIndex = 0;
  int32_t ShowCmd = 0;
};

class ShellLinksPort {
 public:
  virtual ~ShellLinksPort() = default;
  // Loads through IPersistFile::Load and the IShellLinkA getters; on a
  // failure the record keeps what was read before it.
  virtual bool ReadShortcut(const std::string& linkFile, ShortcutInfo& info) = 0;
  // Writes through the IShellLinkA setters and IPersistFile::Save, with the
  // description "ShellLink Sample".
  virtual bool WriteShortcut(const ShortcutInfo& info) = 0;
};

// --------------------------------------------------------------- windows

// Message box flags (MessageBoxA).
constexpr uint32_t kMbOk = 0x0;
constexpr uint32_t kMbIconError = 0x10;     // MB_ICONHAND / MB_ICONERROR / critical
constexpr uint32_t kMbIconInformation = 0x40;  // MB_ICONASTERISK / MB_ICONINFORMATION

// Controls of the program's windows, addressed by the logic.
enum class Control {
  // the check window
  CheckFrame,
  CheckList,
  OperationsFrame,
  OperationsList,
  ErrorsFrame,
  ErrorsList,
  Progress,
  ExitButton,
  // the restart window
  RestartFrame,
  RestartMessage,
  RestartExitButton,
};

struct TwipsRect {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const TwipsRect&) const = default;
};

// What the progress control shows; the logic of the control decides it,
// the window draws it.
struct ProgressPaint {
  bool BarVisible = false;
  std::string Text;         // "37 %"
  TwipsRect Bar;            // within the control, twips
  TwipsRect Background;
  TwipsRect Label;
  bool Horizontal = true;
  uint32_t ForeColor = 0, BackColor = 0xFFFFFF, ProgressColor = 0;
  int32_t BorderStyle = 1, Appearance = 1;
};

struct PixelRect {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const PixelRect&) const = default;
};

// The fixed look of the program's windows, decided by the logic and handed
// to the port before any window is made. Texts in UTF-8 (the windows draw
// them through the W APIs, so they show right whatever the code page);
// sizes and places in twips.
struct WindowDesign {
  std::string ProgramTitle;  // the caption of message boxes that name none
  std::string CheckCaption, FrameCheck, FrameOperations, FrameErrors, ExitButton;
  std::string RestartCaption, SplashBanner;
  int32_t CheckClientWidth = 0, CheckClientHeight = 0;
  // Where the check window's controls stand until the logic arranges them.
  std::vector<std::pair<Control, TwipsRect>> CheckPlaces;
  // Where the text after a TAB starts in the lists (the outcome column).
  int32_t ListTabStop = 0;
  int32_t RestartClientWidth = 0, RestartClientHeight = 0;
  // The restart window's frame, its label (relative to the frame) and button.
  TwipsRect RestartFrame, RestartLabel, RestartButton;
};

// The splash in pixels: the window on the screen, the banner in the window.
struct SplashPlacement {
  PixelRect Window, Banner;
  bool operator==(const SplashPlacement&) const = default;
};

class WindowsPort {
 public:
  // The windows' texts and sizes; called once, before anything else.
  virtual void SetDesign(const WindowDesign& design) = 0;
  virtual ~WindowsPort() = default;
  // Modal MessageBoxA-like box; texts in ANSI. An empty caption shows the
  // program's title.
  virtual int32_t MessageBox(const std::string& text, const std::string& caption,
                             uint32_t flags) = 0;
  // Screen twips per pixel, rounded (the Load event of the check window).
  virtual int32_t ScreenTwipsX() = 0;
  virtual int32_t ScreenTwipsY() = 0;

  // The check window and the restart window. A window may be made only when
  // it is first shown; what was set on it before shows then.
  virtual void SetCheckCaption(const std::string& caption) = 0;
  virtual void PlaceControl(Control control, const TwipsRect& rect) = 0;
  virtual void ShowControl(Control control, bool visible) = 0;
  virtual void EnableControl(Control control, bool enabled) = 0;
  virtual void AddListItem(Control list, const std::string& text) = 0;  // and select it
  virtual void RepaintControl(Control control) = 0;
  virtual void ShowCheckWindow() = 0;
  virtual void RepaintCheckWindow() = 0;
  virtual void PaintProgress(const ProgressPaint& paint) = 0;

  virtual void SetRestartText(const std::string& text) = 0;
  // Shows the restart window modally; returns when it closed without its
  // button (the button ends the program through the callback).
  virtual void ShowRestartWindowModal() = 0;

  // The screen in pixels, and the splash picture's own size in pixels
  // (none when the program carries no picture).
  virtual int32_t ScreenWidth() = 0;
  virtual int32_t ScreenHeight() = 0;
  virtual std::optional<PixelRect> SplashPictureSize() = 0;
  // The splash: shown modeless at its place; returns once it has painted.
  virtual void ShowSplash(const SplashPlacement& placement) = 0;

  // What the exit buttons do when clicked (set once by the logic).
  virtual void SetExitHandlers(std::function<void()> onCheckExit,
                               std::function<void()> onRestartExit) = 0;

  // Entered when the check window stays open: waits for the exit button,
  // whose click calls back into the logic on the caller's thread. Returns
  // when the windows are gone.
  //
  // The windows answer their messages during the whole run, whatever the
  // logic does meanwhile; nothing the user does to them calls into the
  // logic before the finish enables the exit button.
  virtual void RunMessageLoop() = 0;
};

// All ports of one machine.
struct Platform {
  SystemPort& system;
  FilesPort& files;
  RegistryPort& registry;
  VersionsPort& versions;
  ProcessesPort& processes;
  SetupToolkitPort& toolkit;
  FileProtectionPort& protection;
  ShellLinksPort& links;
  WindowsPort& windows;
};

}  // namespace ordovan
