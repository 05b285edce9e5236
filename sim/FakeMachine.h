// An in-memory Windows machine that implements every port, for the native
// unit and scenario tests and for ordovan-lint's dry run. Paths are
// case-insensitive as on Windows; texts are bytes in code page 1250.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Ports.h"

namespace ordovan::sim {

// The version resource block of a file with that file version (a
// VS_VERSIONINFO with its root VS_FIXEDFILEINFO), as GetFileVersionInfoA
// gives it.
std::string MakeVersionResource(uint16_t major, uint16_t minor, uint16_t build, uint16_t revision);

// UTF-8 -> code page 1250 (the Hungarian machine's ANSI code page).
std::string Cp1250(const std::string& utf8);

struct FakeFile {
  std::string Content;
  uint32_t Attributes = kAttrArchive;
  LocalTime LastWrite{2026, 1, 2, 3, 4, 5, 0};
  // Loaded by a running program: found, read and copied from, but not
  // deleted, overwritten or appended to.
  bool InUse = false;
  // Held open without sharing by another program: not even read.
  bool Locked = false;
  std::string VersionResource;  // empty: the file has none
};

// What a process killed at a port call throws (see FakeMachine::killAt).
struct ProcessKilled {
  int64_t call;
};

struct MessageBoxRecord {
  std::string Text, Caption;
  uint32_t Flags = 0;
};

struct StartedProcess {
  std::string CommandLine;
  ShowState Show = ShowState::NormalFocus;
  std::string CurrentFolder;
};

struct DelayedMove {
  std::string Source, Target;
  uint32_t Flags = 0;
};

struct ShellLinkCall {
  std::string Group, Name, Target, Arguments;
  bool Private = false;
  std::string Parent, ProgramsFolder;
};

struct RegValue {
  uint32_t Type = kRegSz;
  std::string Data;  // bytes as stored (REG_SZ with its NUL)
};

class FakeMachine : public SystemPort,
                    public FilesPort,
                    public RegistryPort,
                    public VersionsPort,
                    public ProcessesPort,
                    public SetupToolkitPort,
                    public FileProtectionPort,
                    public ShellLinksPort,
                    public WindowsPort {
 public:
  FakeMachine();
  Platform platform();

  // ---- set-up
  // An XP machine: C:\WINDOWS\, C:\WINDOWS\system32\, CommonFilesDir
  // C:\Program Files\Common Files, the program C:\PROD\APP\ORDOVAN.EXE.
  void SetOs(int32_t platformId, int32_t major, int32_t minor, const std::string& csd = "");
  void SetVersionQueryFails() { versionFails_ = true; }
  std::string windowsDir = "C:\\WINDOWS";
  std::string systemDir = "C:\\WINDOWS\\system32";
  bool windowsDirFails = false;
  std::string modulePath = "C:\\PROD\\APP\\ORDOVAN.EXE";
  std::string commandLine;
  LocalTime now{2026, 12, 12, 10, 20, 30, 0};
  bool otherInstance = false;
  std::string decimalSeparator = ",";
  std::optional<std::vector<int32_t>> ownVersion = std::vector<int32_t>{1, 0, 61};

  // Files and folders; parent folders are created as needed.
  void AddFolder(const std::string& path);
  FakeFile& AddFile(const std::string& path, const std::string& content = "");
  void AddVersionedFile(const std::string& path, uint16_t major, uint16_t minor, uint16_t build,
                        uint16_t revision, const std::string& content = "");
  bool HasFile(const std::string& path) const;
  bool HasFolder(const std::string& path) const;
  FakeFile* File(const std::string& path);
  std::string Content(const std::string& path) const;
  // Folder names and file names directly below a folder.
  std::vector<std::string> List(const std::string& folder) const;
  std::string currentFolder = "C:\\";
  bool readOnlyFolders = false;  // every create/copy/write fails (e.g. no rights)
  // A standard user: on the NT family, writes below the admin folders, to
  // HKEY_LOCAL_MACHINE, delayed moves and server registrations are denied.
  // On Windows 95, 98 and Me everyone may write everywhere.
  bool standardUser = false;
  std::vector<std::string> adminFolders = {"C:\\WINDOWS", "C:\\Program Files",
                                           "C:\\Documents and Settings\\All Users"};
  // True when the machine denies the current user writes to this path.
  bool WriteDenied(const std::string& path) const;
  std::set<std::string> unwritableFolders;  // upper-case folder paths that refuse new files

  // Registry (keys are case-insensitive).
  void SetReg(RegKey root, const std::string& key, const std::string& name,
              const std::string& value, uint32_t type = kRegSz);
  // A value with exactly these bytes (a REG_SZ without its NUL, say).
  void SetRegBytes(RegKey root, const std::string& key, const std::string& name, uint32_t type,
                   const std::string& bytes);
  void SetRegDword(RegKey root, const std::string& key, const std::string& name, uint32_t value);
  std::optional<RegValue> GetReg(RegKey root, const std::string& key, const std::string& name) const;
  bool HasKey(RegKey root, const std::string& key) const;
  bool registryDenied = false;  // opening and creating keys fails with 5
  // Keys (upper-case "HKLM\\..." paths) where no key may be made or value
  // written, and none below them: 5 (access denied).
  std::set<std::string> deniedKeys;

  // Setup toolkit answers by path (upper-case not needed); default 0.
  std::map<std::string, int16_t> dllResults, tlbResults;
  std::vector<std::string> dllCalls, tlbCalls;
  std::vector<ShellLinkCall> shellLinkCalls;
  int32_t shellLinkResult = 1;
  // The Programs folders that the Shell Folders key names, by private flag.
  std::string programsFolderPrivate = "C:\\WINDOWS\\Start Menu\\Programs";
  std::string programsFolderCommon = "C:\\Documents and Settings\\All Users\\Start Menu\\Programs";

  // File protection.
  std::set<std::string> protectedFiles;
  uint32_t sfcLastError = 2;

  // Shortcuts: every .lnk file also exists as a file; its fields live here.
  std::map<std::string, ShortcutInfo> shortcuts;  // by upper-case path
  bool shortcutSaveFails = false;

  // ---- records
  std::vector<std::string> debugTraces;
  std::vector<MessageBoxRecord> messageBoxes;
  std::deque<int32_t> messageBoxAnswers;  // default answer 1 (IDOK)
  std::vector<StartedProcess> started;
  bool startFails = false;  // no process can be started
  std::vector<DelayedMove> delayedMoves;
  std::optional<int32_t> endedWith;

  // The windows.
  std::map<Control, std::vector<std::string>> listItems;
  std::map<Control, TwipsRect> placed;
  std::map<Control, bool> visible;
  std::map<Control, bool> enabled;
  std::map<Control, int32_t> repaints;
  int32_t windowRepaints = 0;
  std::string checkCaption;
  bool checkWindowShown = false;
  std::optional<WindowDesign> design;
  int32_t screenWidth = 1024, screenHeight = 768;
  std::optional<PixelRect> splashPicture = PixelRect{0, 0, 425, 300};
  bool splashShown = false;
  SplashPlacement splashPlacement;
  std::string restartText;
  int32_t restartShown = 0;
  size_t boxesBeforeRestart = 0;  // message boxes shown before the restart window
  bool messageLoopEntered = false;
  std::vector<ProgressPaint> progressPaints;
  // What the user does: press the restart window's button (default), and
  // press the check window's exit button once the message loop runs.
  bool pressRestartButton = true;
  bool pressExitInLoop = false;
  int32_t twipsX = 15, twipsY = 15;

  // ---- elevation (administrator rights on Vista and later) ------------
  // With limitedToken set, the machine behaves as for a standard user's
  // filtered token: writes below adminOnlyFolders (upper-case, with or
  // without trailing "\"), delayed moves, HKLM key creation and writes,
  // and DLL/TLB registration fail with access denied (5). Clearing
  // limitedToken grants the rights (the elevated instance).
  bool limitedToken = false;
  // The process runs as the local system account in session 0.
  bool systemService = false;
  // The process's window station is one that no one sees (no WSF_VISIBLE).
  bool hiddenWindowStation = false;
  // GetTempPathA's answer.
  std::string tempFolder = "C:\\WINDOWS\\TEMP\\";
  // Junctions and symbolic links to folders: the link's path (as written,
  // no trailing "\") -> the folder it points to. Every path through a link
  // leads to its target; the directory search shows the link itself as a
  // folder with kAttrReparsePoint. Re-pointing one is changing its target.
  std::map<std::string, std::string> links;
  // Folders held open against rename and delete (resolved, upper-case), and
  // every folder that was ever held.
  std::multiset<std::string> heldFolders;
  std::vector<std::string> folderHoldsTaken;
  bool folderHoldFails = false;
  // The program file of every elevation request, beside its parameters.
  std::vector<std::string> elevatedPrograms;
  // The path as Windows resolves it: every link on it replaced by its target.
  std::string Resolved(const std::string& path) const { return Full(path); }
  std::set<std::string> adminOnlyFolders;
  // What the elevation prompt does: Done runs elevatedRun (the elevated
  // instance on this machine; its result is the exit status), Declined and
  // Failed return at once. The parameters of every request are recorded.
  ElevationResult elevationAnswer = ElevationResult::Done;
  std::function<int32_t(const std::string& parameters)> elevatedRun;
  std::vector<std::string> elevationRequests;
  int32_t instanceMarkReleases = 0;
  std::vector<uint32_t> pauses;     // every Pause, in milliseconds
  std::function<void()> onPause;    // what another process does meanwhile
  // Set by the failing file calls: 5 when rights were missing, else 0.
  uint32_t lastError = 0;
  // True when a limited token keeps this path from being written.
  bool DeniedForRights(const std::string& path) const;
  // What ProcessToken reports. Unset: None before Vista; Limited while
  // limitedToken is set; Standard for a standardUser; else Full.
  std::optional<TokenKind> tokenKind;
  // Who may change a file or folder, by its security: the nearest entry at
  // or above a path decides (upper-case paths, no trailing "\"). Paths below
  // adminOnlyFolders are AdminsOnly, every other path is Users' (as below
  // C:\ on Windows). OtherUser: one other user may change it (its owner),
  // not the one running. With limitedToken set, writes are denied wherever
  // Users may not change.
  enum class Access { AdminsOnly, Users, OtherUser };
  std::map<std::string, Access> access;
  Access AccessOf(const std::string& path) const;
  // Called at the start of every CopyFile with its source: another program
  // acting while the run copies (the tests' swap attempts).
  std::function<void(const std::string& source)> beforeCopy;
  // ---- end of elevation block -------------------------------------------

  // ---- fault injection: the k-th failable port call (1-based) fails.
  int64_t failAt = -1;
  int64_t calls = 0;
  // The process is killed at the k-th failable call: it throws
  // ProcessKilled, and a copy killed there leaves the first half of its
  // target behind, as a copy killed mid-way does.
  int64_t killAt = -1;

  // ---- a full disk: new data written below these folders (upper-case
  // full paths) fails with ERROR_DISK_FULL; CopyFile leaves no target.
  std::set<std::string> fullFolders;
  bool DiskFull(const std::string& path) const;

  // ---- the repair lock (a machine-wide named mutex).
  bool repairLockHeld = false;  // by this process
  // Another process holds it. The wait runs whileWaitingForLock (what the
  // holder does until it lets go, or dies), then the lock is this
  // process's, unless keptPastTimeout and the wait has an end.
  bool repairLockBusy = false;
  bool keptPastTimeout = false;
  bool repairLockFails = false;  // the system has no such object
  // The name is taken by an object this process may not open (made first
  // by another user with a DACL that refuses everyone): a wait for it runs
  // out as for a held lock.
  bool repairLockSquatted = false;
  // Windows that waited for a person while this process held the lock
  // ("message box", "restart window", "check window").
  std::vector<std::string> windowsWithLockHeld;
  // What another process does while a window of this one waits for a
  // person (called with the window's name).
  std::function<void(const std::string& window)> whileWindowOpen;
  // Folder spellings: an upper-case prefix (an 8.3 name, a mapped drive)
  // and the upper-case folder it stands for. FolderIdentity gives one
  // identity for every spelling, none while folderIdentityUnreadable.
  std::map<std::string, std::string> folderSpellings;
  bool folderIdentityUnreadable = false;
  int32_t folderIdentityReads = 0;
  std::function<void()> whileWaitingForLock;
  std::vector<std::pair<std::string, uint32_t>> lockRequests;  // name, timeout
  int32_t lockReleases = 0;

  // ---- several runs on one machine
  uint32_t processId = 0x1234;
  // The marks of other live runs (names as the logic gives them), and the
  // last one this machine's runs claimed. Each run on the machine is a
  // process of its own that has ended when the next one runs: its mark
  // counts as gone.
  std::set<std::string> otherRunMarks;
  std::optional<std::string> ownRunMark;
  // The lock over the shared lists: taken (depth), and every request.
  int32_t sharedListsDepth = 0;
  std::vector<std::string> sharedListsRequests;
  bool sharedListsBusy = false;  // another process keeps it past any wait
  // Drives mapped to a network share ("X:"); "\\" paths are network paths.
  std::set<std::string> networkDrives;
  // Every file call that the in-memory machine makes refuses with this
  // error when it returns one (0: go on): a call name ("MoveFile",
  // "CopyFile", "DeleteFile", "MoveFileEx") and its target.
  std::function<uint32_t(const std::string& call, const std::string& target)> refuse;

  // ---- SystemPort
  bool GetVersionExA(OsVersionRecord& out) override;
  int32_t GetWindowsDirectoryA(std::string& buffer) override;
  int32_t GetSystemDirectoryA(std::string& buffer) override;
  std::string ModulePath() override { return modulePath; }
  std::string CommandLine() override { return commandLine; }
  LocalTime Now() override { return now; }
  void Pause(uint32_t milliseconds) override {
    pauses.push_back(milliseconds);
    if (onPause) onPause();
  }
  bool AnotherInstanceRunning() override { return otherInstance; }
  std::string DecimalSeparator() override { return decimalSeparator; }
  std::optional<std::vector<int32_t>> OwnVersion() override { return ownVersion; }
  std::string Utf8ToAnsi(const std::string& utf8) override { return Cp1250(utf8); }
  void DebugTrace(const std::string& text) override { debugTraces.push_back(text); }
  TokenKind ProcessToken() override;
  void ReleaseInstanceMark() override { ++instanceMarkReleases; }
  Changeable UserMayChange(const std::string& path) override;
  Changeable OthersMayChange(const std::string& path) override;
  std::unique_ptr<FileHold> HoldAgainstChange(const std::string& path) override;
  bool RunsAsSystemWithoutDesktop() override { return systemService; }
  bool WindowStationHidden() override { return hiddenWindowStation; }
  std::string TempFolder() override { return tempFolder; }
  std::unique_ptr<FileHold> HoldFolder(const std::string& path) override;
  LockResult AcquireRepairLock(const std::string& name, uint32_t timeoutMs) override;
  void ReleaseRepairLock() override;
  std::string FolderIdentity(const std::string& path) override;
  uint32_t ProcessId() override { return processId; }
  bool ClaimRunMark(const std::string& name) override;
  bool RunMarkAlive(const std::string& name) override;
  LockResult AcquireSharedListsLock(const std::string& name, uint32_t timeoutMs) override;
  void ReleaseSharedListsLock() override;

  // ---- FilesPort
  std::vector<FoundFile> Find(const std::string& pattern) override;
  std::optional<int64_t> FileLength(const std::string& path) override;
  std::optional<LocalTime> LastWriteTime(const std::string& path) override;
  bool SetAttributes(const std::string& path, uint32_t attributes) override;
  bool CreateFolder(const std::string& path) override;
  bool SetCurrentFolder(const std::string& path) override;
  bool DeleteFile(const std::string& path) override;
  bool CopyFile(const std::string& source, const std::string& target, bool failIfExists) override;
  bool MoveFileEx(const std::string& source, const std::string& target, uint32_t flags) override;
  bool MoveFile(const std::string& source, const std::string& target) override;
  bool FlushFile(const std::string& path) override;
  std::optional<std::string> ReadAll(const std::string& path) override;
  std::unique_ptr<LineReader> OpenForReading(const std::string& path) override;
  std::unique_ptr<LineWriter> OpenForWriting(const std::string& path) override;
  bool AppendLine(const std::string& path, const std::string& text) override;
  std::unique_ptr<BlockReader> OpenBinary(const std::string& path) override;
  uint32_t LastError() override { return lastError; }
  uint32_t WriteOpenError(const std::string& path) override;
  bool OnNetworkDrive(const std::string& path) override;
  std::string ShortPath(const std::string& path) override;
  std::string PathAtBoot(const std::string& path) override { return path; }

  // ---- RegistryPort
  int32_t RegOpenKeyA(RegKey root, const std::string& subKey, RegKey& out) override;
  int32_t RegOpenKeyExA(RegKey root, const std::string& subKey, uint32_t access,
                        RegKey& out) override;
  int32_t RegQueryValueExA(RegKey key, const std::string& name, uint32_t& type, std::string* data,
                           uint32_t& size) override;
  int32_t RegCloseKey(RegKey key) override;
  int32_t RegCreateKeyExA(RegKey root, const std::string& subKey, uint32_t access,
                          RegKey& out) override;
  int32_t RegSetValueExA(RegKey key, const std::string& name, uint32_t type,
                         const std::string& data) override;

  // ---- VersionsPort
  uint32_t GetFileVersionInfoSizeA(const std::string& path) override;
  bool GetFileVersionInfoA(const std::string& path, uint32_t length, std::string& buffer) override;
  bool VerQueryRootValue(const std::string& buffer, std::string& value) override;

  // ---- ProcessesPort
  bool Start(const std::string& commandLine, ShowState show) override;
  [[noreturn]] void EndProcess(int32_t code) override;
  ElevationResult StartElevatedAndWait(const std::string& program, const std::string& parameters,
                                       int32_t& exitCode) override;

  // ---- SetupToolkitPort
  int16_t DLLSelfRegister(const std::string& path) override;
  int16_t RegisterTLB(const std::string& path) override;
  int32_t CreateShellLink(const std::string& group, const std::string& name,
                           const std::string& target, const std::string& arguments,
                           bool privateGroup, const std::string& parent,
                           const std::string& programsFolder) override;

  // ---- FileProtectionPort
  bool SfcIsFileProtected(const std::string& path, uint32_t& lastError) override;

  // ---- ShellLinksPort
  bool ReadShortcut(const std::string& linkFile, ShortcutInfo& info) override;
  bool WriteShortcut(const ShortcutInfo& info) override;

  // ---- WindowsPort
  int32_t MessageBox(const std::string& text, const std::string& caption, uint32_t flags) override;
  int32_t ScreenTwipsX() override { return twipsX; }
  int32_t ScreenTwipsY() override { return twipsY; }
  void SetCheckCaption(const std::string& caption) override { checkCaption = caption; }
  void PlaceControl(Control control, const TwipsRect& rect) override { placed[control] = rect; }
  void ShowControl(Control control, bool v) override { visible[control] = v; }
  void EnableControl(Control control, bool e) override { enabled[control] = e; }
  void AddListItem(Control list, const std::string& text) override {
    listItems[list].push_back(text);
  }
  void RepaintControl(Control control) override { ++repaints[control]; }
  void ShowCheckWindow() override { checkWindowShown = true; }
  void RepaintCheckWindow() override { ++windowRepaints; }
  void PaintProgress(const ProgressPaint& paint) override { progressPaints.push_back(paint); }
  void SetRestartText(const std::string& text) override { restartText = text; }
  void ShowRestartWindowModal() override;
  void SetDesign(const WindowDesign& d) override { design = d; }
  int32_t ScreenWidth() override { return screenWidth; }
  int32_t ScreenHeight() override { return screenHeight; }
  std::optional<PixelRect> SplashPictureSize() override { return splashPicture; }
  void ShowSplash(const SplashPlacement& placement) override {
    splashShown = true;
    splashPlacement = placement;
  }
  void SetExitHandlers(std::function<void()> onCheckExit,
                       std::function<void()> onRestartExit) override;
  void RunMessageLoop() override;

  // Where the files live (upper-case full path -> file); public for tests
  // that need to look at everything.
  std::map<std::string, FakeFile> files;
  std::map<std::string, std::string> folders;  // upper-case -> as created

  // True when this failable call is the one chosen to fail.
  bool Fails();

 private:
  struct RegKeyData {
    std::map<std::string, std::pair<std::string, RegValue>> values;  // upper name -> (name, value)
  };
  std::string Full(const std::string& path) const;
  // The full path with "." and ".." folded, its links not yet followed.
  std::string Normalized(const std::string& path) const;
  std::string FollowLinks(const std::string& full) const;
  std::string KeyPath(RegKey root, const std::string& sub) const;
  bool CanWriteIn(const std::string& fullPath) const;
  // A window that waits for a person: notes whether the lock was held.
  void WindowWaits(const std::string& window);
  // The rename of MoveFile and MoveFileEx without a delay.
  bool Rename(const std::string& source, const std::string& target, bool replace);

  OsVersionRecord os_;
  bool versionFails_ = false;
  std::map<std::string, RegKeyData> keys_;    // "HKLM\\..." upper-case
  std::map<RegKey, std::string> openKeys_;   // handle -> key path
  std::set<RegKey> readOnlyKeys_;            // opened without write access
  bool Nt() const { return os_.PlatformId == 2; }
  bool RegistryWriteDenied(const std::string& keyPath) const;
  RegKey nextHandle_ = 0x100;
  std::function<void()> onCheckExit_, onRestartExit_;
};

// A text split the way the line readers split it: CR LF, CR or LF ends a
// line; the last line needs no end.
// The next line of a text from pos, as the files port reads text: CR LF, CR
// or LF ends it. False at the end of the text.
bool NextLine(const std::string& text, size_t& pos, std::string& line);
std::vector<std::string> ReaderLines(const std::string& content);

// Paths and registry names compare in upper case, folded as Windows folds
// code page 1250.
std::string Upper(const std::string& s);

}  // namespace ordovan::sim
