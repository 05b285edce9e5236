#include "platform/win32/Win32System.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/win32/SystemLibrary.h"
#include "platform/win32/Win32Security.h"
#include "platform/win32/Win32Trace.h"
#include "platform/win32/Win32Versions.h"
#include "platform/win32/WinText.h"

namespace ordovan {


bool Win32System::GetVersionExA(OsVersionRecord& out) {
  OSVERSIONINFOA v{};
  v.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);  // 148
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
  if (!::GetVersionExA(&v)) return false;
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
  out.MajorVersion = static_cast<int32_t>(v.dwMajorVersion);
  out.MinorVersion = static_cast<int32_t>(v.dwMinorVersion);
  out.BuildNumber = static_cast<int32_t>(v.dwBuildNumber);
  out.PlatformId = static_cast<int32_t>(v.dwPlatformId);
  v.szCSDVersion[sizeof(v.szCSDVersion) - 1] = 0;
  out.ServicePackText = v.szCSDVersion;
  return true;
}

int32_t Win32System::GetWindowsDirectoryA(std::string& buffer) {
  buffer.assign(255, ' ');
  return static_cast<int32_t>(::GetWindowsDirectoryA(buffer.data(), 255));
}

int32_t Win32System::GetSystemDirectoryA(std::string& buffer) {
  buffer.assign(255, ' ');
  return static_cast<int32_t>(::GetSystemDirectoryA(buffer.data(), 255));
}

std::string Win32System::ModulePath() {
  char path[MAX_PATH + 1] = {};
  DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, n);
}

std::string ArgumentsOf(const char* commandLine) {
  const char* p = commandLine ? commandLine : "";
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '"') {
    ++p;
    while (*p && *p != '"') ++p;
    if (*p == '"') ++p;
  }
  while (*p && *p != ' ' && *p != '\t') ++p;
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

std::string Win32System::CommandLine() { return ArgumentsOf(::GetCommandLineA()); }

LocalTime Win32System::Now() {
  SYSTEMTIME t;
  ::GetLocalTime(&t);
  return LocalTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

bool Win32System::TakeInstanceMark() {
  // One instance per executable file name: a named mutex that lives as long
  // as this process.
  std::string path = ModulePath();
  size_t slash = path.find_last_of('\\');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '\\') c = '_';
  }
  if (instanceMutex_) ::CloseHandle(instanceMutex_);
  instanceMutex_ = ::CreateMutexA(nullptr, FALSE, ("ORDOVAN-INSTANCE-" + name).c_str());
  return !(instanceMutex_ != nullptr && ::GetLastError() == ERROR_ALREADY_EXISTS);
}

std::string Win32System::DecimalSeparator() {
  char buf[8] = {};
  if (::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buf, sizeof buf) <= 0) {
    TraceFailure("GetLocaleInfoA", "decimal separator");
    return ".";
  }
  return buf;
}

std::optional<std::vector<int32_t>> Win32System::OwnVersion() {
  // Through the versions port: Version.dll comes from the system folder.
  const std::string path = ModulePath();
  Win32Versions versions;
  const uint32_t size = versions.GetFileVersionInfoSizeA(path);
  std::string block, root;
  if (size == 0 || !versions.GetFileVersionInfoA(path, size, block) ||
      !versions.VerQueryRootValue(block, root) || root.size() < sizeof(VS_FIXEDFILEINFO))
    return std::nullopt;
  VS_FIXEDFILEINFO info;
  std::memcpy(&info, root.data(), sizeof info);
  return std::vector<int32_t>{static_cast<int32_t>(HIWORD(info.dwFileVersionMS)),
                              static_cast<int32_t>(LOWORD(info.dwFileVersionMS)),
                              static_cast<int32_t>(LOWORD(info.dwFileVersionLS))};
}

std::string Win32System::Utf8ToAnsi(const std::string& utf8) {
  return FromWide(ToWide(utf8, CP_UTF8), CP_ACP);
}

void Win32System::DebugTrace(const std::string& text) {
  ::OutputDebugStringA((text + "\n").c_str());
}

TokenKind Win32System::ProcessToken() { return ProcessTokenKind(); }

Changeable Win32System::UserMayChange(const std::string& path) { return UserMayChangePath(path); }

Changeable Win32System::OthersMayChange(const std::string& path) {
  return OthersMayChangePath(path);
}

std::unique_ptr<FileHold> Win32System::HoldAgainstChange(const std::string& path) {
  return HoldFileAgainstChange(path);
}

bool Win32System::RunsAsSystemWithoutDesktop() {
  // Looked up: Windows 9x and NT 4.0 have no sessions.
  using ProcessIdToSessionIdFn = BOOL(WINAPI*)(DWORD, DWORD*);
  auto toSession = ProcOf<ProcessIdToSessionIdFn>(::GetModuleHandleA("kernel32.dll"),
                                                  "ProcessIdToSessionId");
  DWORD session = 1;
  if (!toSession || !toSession(::GetCurrentProcessId(), &session) || session != 0) return false;
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  DWORD buffer[64];  // a TOKEN_USER with its SID, DWORD-aligned
  DWORD size = 0;
  bool system = false;
  if (::GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size)) {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID localSystem = nullptr;
    if (::AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0,
                                   &localSystem)) {
      system = ::EqualSid(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, localSystem) != 0;
      ::FreeSid(localSystem);
    }
  }
  ::CloseHandle(token);
  return system;
}

bool Win32System::WindowStationHidden() {
  // Looked up: Windows 95, 98 and Me have no window stations.
  HMODULE user = ::GetModuleHandleA("user32.dll");
  using GetStationFn = HWINSTA(WINAPI*)();
  using GetObjectInfoFn = BOOL(WINAPI*)(HANDLE, int, PVOID, DWORD, LPDWORD);
  auto station = ProcOf<GetStationFn>(user, "GetProcessWindowStation");
  auto info = ProcOf<GetObjectInfoFn>(user, "GetUserObjectInformationA");
  if (!station || !info) return false;
  HWINSTA own = station();
  if (!own) return false;
  USEROBJECTFLAGS flags{};
  DWORD needed = 0;
  if (!info(own, UOI_FLAGS, &flags, sizeof flags, &needed)) return false;
  return (flags.dwFlags & WSF_VISIBLE) == 0;
}

std::string Win32System::TempFolder() {
  char path[MAX_PATH + 1] = {};
  const DWORD n = ::GetTempPathA(MAX_PATH, path);
  if (n == 0 || n > MAX_PATH) return "";
  std::string folder(path, n);
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

std::unique_ptr<FileHold> Win32System::HoldFolder(const std::string& path) {
  return HoldFolderAgainstChange(path);
}

void Win32System::Pause(uint32_t milliseconds) { ::Sleep(milliseconds); }

void Win32System::ReleaseInstanceMark() {
  if (instanceMutex_) ::CloseHandle(instanceMutex_);
  instanceMutex_ = nullptr;
}


namespace {

// Who may do what with the lock's objects: every user may wait for the
// repair lock and release it (everyoneMask); only administrators and the
// system may change it. A mutex made with the default security by one
// user of a terminal server could not be opened by the next. Windows 95,
// 98 and Me have no security: null there.
class LockSecurity {
 public:
  LockSecurity(DWORD everyoneMask, DWORD adminsMask) {
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    if (!::AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone_) ||
        !::AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                    DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &admins_) ||
        !::AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0,
                                    &system_))
      return;
    const DWORD size = sizeof(ACL) + 3 * sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(everyone_) +
                       ::GetLengthSid(admins_) + ::GetLengthSid(system_);
    acl_.resize(size);
    PACL acl = reinterpret_cast<PACL>(acl_.data());
    if (!::InitializeAcl(acl, size, ACL_REVISION) ||
        (everyoneMask && !::AddAccessAllowedAce(acl, ACL_REVISION, everyoneMask, everyone_)) ||
        !::AddAccessAllowedAce(acl, ACL_REVISION, adminsMask, admins_) ||
        !::AddAccessAllowedAce(acl, ACL_REVISION, adminsMask, system_) ||
        !::InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
        !::SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE))
      return;
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = &descriptor_;
    attributes_.bInheritHandle = FALSE;
    ok_ = true;
  }
  ~LockSecurity() {
    for (PSID sid : {everyone_, admins_, system_})
      if (sid) ::FreeSid(sid);
  }
  LockSecurity(const LockSecurity&) = delete;
  LockSecurity& operator=(const LockSecurity&) = delete;
  SECURITY_ATTRIBUTES* get() { return ok_ ? &attributes_ : nullptr; }

 private:
  PSID everyone_ = nullptr, admins_ = nullptr, system_ = nullptr;
  std::vector<BYTE> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
  bool ok_ = false;
};

// Waits for the mutex while the thread's windows get their messages (the
// splash keeps painting); with no mutex, only lets the time pass so.
// WAIT_ABANDONED is ownership too.
DWORD WaitPumping(HANDLE h, uint32_t timeoutMs) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    DWORD left = INFINITE;
    if (timeoutMs != INFINITE) {
      const DWORD spent = ::GetTickCount() - start;
      left = spent >= timeoutMs ? 0 : timeoutMs - spent;
    }
    const DWORD r = ::MsgWaitForMultipleObjects(h ? 1 : 0, h ? &h : nullptr, FALSE, left,
                                                QS_ALLINPUT);
    if (r != WAIT_OBJECT_0 + (h ? 1 : 0)) return r;
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
}

// How often a run looks again at a name it may not open.
constexpr DWORD kSquatPollMs = 250;

}  // namespace

// The private namespace of the lock (Vista and later): its boundary names
// Administrators, and only a token that holds that group can make or open
// it. A standard user can neither make the mutex in it first nor open it.
// Looked up at run time: older systems lack the calls.
class AdminNamespace {
 public:
  AdminNamespace() {
    HMODULE k = ::GetModuleHandleA("kernel32.dll");
    createBoundary_ = ProcOf<CreateBoundaryFn>(k, "CreateBoundaryDescriptorW");
    addSid_ = ProcOf<AddSidFn>(k, "AddSIDToBoundaryDescriptor");
    create_ = ProcOf<CreateNamespaceFn>(k, "CreatePrivateNamespaceW");
    open_ = ProcOf<OpenNamespaceFn>(k, "OpenPrivateNamespaceW");
    close_ = ProcOf<CloseNamespaceFn>(k, "ClosePrivateNamespace");
    deleteBoundary_ = ProcOf<DeleteBoundaryFn>(k, "DeleteBoundaryDescriptor");
    if (!createBoundary_ || !addSid_ || !create_ || !open_ || !close_ || !deleteBoundary_) return;
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    if (!::AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS,
                                    0, 0, 0, 0, 0, 0, &admins_))
      return;
    boundary_ = createBoundary_(L"ORDOVAN-REPAIR", 0);
    if (!boundary_ || !addSid_(&boundary_, admins_)) return;
    // Made by one administrator, opened by the next (also by an elevated
    // one after SYSTEM); a namespace the last holder just closed is made
    // again.
    LockSecurity security(0, GENERIC_ALL);
    for (int attempt = 0; attempt < 3 && !space_; ++attempt) {
      space_ = create_(security.get(), boundary_, L"ORDOVAN");
      if (!space_ && ::GetLastError() == ERROR_ALREADY_EXISTS) space_ = open_(boundary_, L"ORDOVAN");
    }
  }
  ~AdminNamespace() {
    if (space_) close_(space_, 0);
    if (boundary_) deleteBoundary_(boundary_);
    if (admins_) ::FreeSid(admins_);
  }
  AdminNamespace(const AdminNamespace&) = delete;
  AdminNamespace& operator=(const AdminNamespace&) = delete;
  bool ok() const { return space_ != nullptr; }
  // The name of an object inside it.
  static std::wstring Inside(const std::string& name) {
    std::string plain = name.rfind("Global\\", 0) == 0 ? name.substr(7) : name;
    return L"ORDOVAN\\" + std::wstring(plain.begin(), plain.end());
  }

 private:
  using CreateBoundaryFn = HANDLE(WINAPI*)(LPCWSTR, ULONG);
  using AddSidFn = BOOL(WINAPI*)(HANDLE*, PSID);
  using CreateNamespaceFn = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, LPVOID, LPCWSTR);
  using OpenNamespaceFn = HANDLE(WINAPI*)(LPVOID, LPCWSTR);
  using CloseNamespaceFn = BOOLEAN(WINAPI*)(HANDLE, ULONG);
  using DeleteBoundaryFn = VOID(WINAPI*)(HANDLE);
  CreateBoundaryFn createBoundary_ = nullptr;
  AddSidFn addSid_ = nullptr;
  CreateNamespaceFn create_ = nullptr;
  OpenNamespaceFn open_ = nullptr;
  CloseNamespaceFn close_ = nullptr;
  DeleteBoundaryFn deleteBoundary_ = nullptr;
  PSID admins_ = nullptr;
  HANDLE boundary_ = nullptr;
  HANDLE space_ = nullptr;
};

namespace {

// Opens or makes the lock's mutex. Squatted: the name is taken by an
// object this process may not open (a DACL that refuses it, an object of
// another kind): held by someone, never "no lock".
HANDLE OpenLockMutex(const std::string& name, AdminNamespace* space, bool& squatted) {
  squatted = false;
  LockSecurity security(SYNCHRONIZE | MUTEX_MODIFY_STATE, MUTEX_ALL_ACCESS);
  HANDLE h = nullptr;
  if (space) {
    const std::wstring inside = AdminNamespace::Inside(name);
    h = ::CreateMutexW(security.get(), FALSE, inside.c_str());
    if (!h && ::GetLastError() == ERROR_ACCESS_DENIED)
      h = ::OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, inside.c_str());
  } else {
    h = ::CreateMutexA(security.get(), FALSE, name.c_str());
    if (!h && ::GetLastError() == ERROR_ACCESS_DENIED)
      h = ::OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name.c_str());
  }
  if (!h) {
    const DWORD error = ::GetLastError();
    squatted = error == ERROR_ACCESS_DENIED || error == ERROR_INVALID_HANDLE;
  }
  return h;
}

}  // namespace

LockResult Win32System::AcquireRepairLock(const std::string& name, uint32_t timeoutMs) {
  if (repairMutex_) return LockResult::Acquired;
  auto space = std::make_unique<AdminNamespace>();
  if (!space->ok()) space.reset();
  const DWORD start = ::GetTickCount();
  bool waited = false;
  HANDLE h = nullptr;
  for (;;) {
    bool squatted = false;
    h = OpenLockMutex(name, space.get(), squatted);
    if (h) break;
    if (!squatted) return LockResult::Failed;
    // Wait as for a held lock: its squatter may let the name go.
    waited = true;
    const DWORD spent = ::GetTickCount() - start;
    if (timeoutMs != INFINITE && spent >= timeoutMs) return LockResult::TimedOut;
    DWORD pause = kSquatPollMs;
    if (timeoutMs != INFINITE && timeoutMs - spent < pause) pause = timeoutMs - spent;
    WaitPumping(nullptr, pause);
  }
  DWORD r = ::WaitForSingleObject(h, 0);
  if (r == WAIT_ABANDONED) waited = true;
  if (r == WAIT_TIMEOUT) {
    waited = true;
    const DWORD spent = ::GetTickCount() - start;
    r = WaitPumping(h, timeoutMs == INFINITE ? INFINITE
                                              : (spent >= timeoutMs ? 0 : timeoutMs - spent));
  }
  if (r != WAIT_OBJECT_0 && r != WAIT_ABANDONED) {
    ::CloseHandle(h);
    return r == WAIT_TIMEOUT ? LockResult::TimedOut : LockResult::Failed;
  }
  repairMutex_ = h;
  repairNamespace_ = std::move(space);
  return waited ? LockResult::AcquiredAfterWait : LockResult::Acquired;
}

void Win32System::ReleaseRepairLock() {
  if (!repairMutex_) return;
  ::ReleaseMutex(repairMutex_);
  ::CloseHandle(repairMutex_);
  repairMutex_ = nullptr;
  repairNamespace_.reset();
}

std::string Win32System::FolderIdentity(const std::string& path) {
  // A folder opens as a file only with backup semantics (not on Windows
  // 9x, which fails here). Volume serial and file index name it whatever
  // the spelling that reached it.
  HANDLE h = ::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "";
  BY_HANDLE_FILE_INFORMATION info{};
  const BOOL ok = ::GetFileInformationByHandle(h, &info);
  ::CloseHandle(h);
  if (!ok || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return "";
  char text[32];
  std::snprintf(text, sizeof text, "%08lX:%08lX%08lX",
                static_cast<unsigned long>(info.dwVolumeSerialNumber),
                static_cast<unsigned long>(info.nFileIndexHigh),
                static_cast<unsigned long>(info.nFileIndexLow));
  return text;
}

Win32System::Win32System() = default;

Win32System::~Win32System() {
  ReleaseRepairLock();
  if (instanceMutex_) CloseHandle(instanceMutex_);
}

uint32_t Win32System::ProcessId() { return ::GetCurrentProcessId(); }

bool Win32System::ClaimRunMark(const std::string& name) {
  LockSecurity security(SYNCHRONIZE | MUTEX_MODIFY_STATE, MUTEX_ALL_ACCESS);
  HANDLE h = ::CreateMutexA(security.get(), FALSE, name.c_str());
  if (!h) return false;  // access denied: another user's run holds it
  if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    ::CloseHandle(h);
    return false;
  }
  if (runMark_) ::CloseHandle(runMark_);
  runMark_ = h;
  return true;
}

bool Win32System::RunMarkAlive(const std::string& name) {
  HANDLE h = ::OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
  if (h) {
    ::CloseHandle(h);
    return true;
  }
  // Only "no such object" says that no one holds it.
  return ::GetLastError() != ERROR_FILE_NOT_FOUND;
}

LockResult Win32System::AcquireSharedListsLock(const std::string& name, uint32_t timeoutMs) {
  if (sharedListsDepth_ > 0) {
    ++sharedListsDepth_;
    return LockResult::Acquired;
  }
  LockSecurity security(SYNCHRONIZE | MUTEX_MODIFY_STATE, MUTEX_ALL_ACCESS);
  HANDLE h = ::CreateMutexA(security.get(), FALSE, name.c_str());
  if (!h && ::GetLastError() == ERROR_ACCESS_DENIED)
    h = ::OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name.c_str());
  if (!h) return LockResult::Failed;
  // Held for a few milliseconds by whoever has it: no window waits here.
  const DWORD r = ::WaitForSingleObject(h, timeoutMs);
  if (r != WAIT_OBJECT_0 && r != WAIT_ABANDONED) {
    ::CloseHandle(h);
    return r == WAIT_TIMEOUT ? LockResult::TimedOut : LockResult::Failed;
  }
  sharedLists_ = h;
  sharedListsDepth_ = 1;
  return r == WAIT_ABANDONED ? LockResult::AcquiredAfterWait : LockResult::Acquired;
}

void Win32System::ReleaseSharedListsLock() {
  if (sharedListsDepth_ == 0 || --sharedListsDepth_ > 0) return;
  ::ReleaseMutex(sharedLists_);
  ::CloseHandle(sharedLists_);
  sharedLists_ = nullptr;
}

}  // namespace ordovan
