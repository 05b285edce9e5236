#include "platform/win32/Win32Security.h"

#include <vector>

#include "platform/win32/SystemLibrary.h"
#include "platform/win32/Win32Trace.h"

namespace ordovan {

namespace {

// The rights that change a file or folder or what it holds. For a folder
// the first two bits are "add a file" and "add a subfolder".
constexpr DWORD kChangeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_ATTRIBUTES |
                                DELETE | WRITE_DAC | WRITE_OWNER;
constexpr DWORD kFolderChangeRights = kChangeRights | FILE_DELETE_CHILD;

// The security calls are looked up: Windows 95, 98 and Me have no tokens,
// and the logic asks these questions only on Vista and later.
struct SecurityCalls {
  using GetFileSecurityFn = BOOL(WINAPI*)(LPCSTR, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR,
                                          DWORD, LPDWORD);
  using DuplicateTokenFn = BOOL(WINAPI*)(HANDLE, SECURITY_IMPERSONATION_LEVEL, PHANDLE);
  using AccessCheckFn = BOOL(WINAPI*)(PSECURITY_DESCRIPTOR, HANDLE, DWORD, PGENERIC_MAPPING,
                                      PPRIVILEGE_SET, LPDWORD, LPDWORD, LPBOOL);
  using GetOwnerFn = BOOL(WINAPI*)(PSECURITY_DESCRIPTOR, PSID*, LPBOOL);
  using GetDaclFn = BOOL(WINAPI*)(PSECURITY_DESCRIPTOR, LPBOOL, PACL*, LPBOOL);
  using GetAceFn = BOOL(WINAPI*)(PACL, DWORD, LPVOID*);
  using MapGenericMaskFn = VOID(WINAPI*)(PDWORD, PGENERIC_MAPPING);

  GetFileSecurityFn getFileSecurity = nullptr;
  DuplicateTokenFn duplicateToken = nullptr;
  AccessCheckFn accessCheck = nullptr;
  GetOwnerFn getOwner = nullptr;
  GetDaclFn getDacl = nullptr;
  GetAceFn getAce = nullptr;
  MapGenericMaskFn mapGenericMask = nullptr;

  SecurityCalls() {
    HMODULE advapi = ::GetModuleHandleA("advapi32.dll");
    getFileSecurity = ProcOf<GetFileSecurityFn>(advapi, "GetFileSecurityA");
    duplicateToken = ProcOf<DuplicateTokenFn>(advapi, "DuplicateToken");
    accessCheck = ProcOf<AccessCheckFn>(advapi, "AccessCheck");
    getOwner = ProcOf<GetOwnerFn>(advapi, "GetSecurityDescriptorOwner");
    getDacl = ProcOf<GetDaclFn>(advapi, "GetSecurityDescriptorDacl");
    getAce = ProcOf<GetAceFn>(advapi, "GetAce");
    mapGenericMask = ProcOf<MapGenericMaskFn>(advapi, "MapGenericMask");
  }
  bool Complete() const {
    return getFileSecurity && duplicateToken && accessCheck && getOwner && getDacl && getAce &&
           mapGenericMask;
  }
};

const SecurityCalls& Calls() {
  static const SecurityCalls calls;
  return calls;
}

GENERIC_MAPPING FileMapping() {
  return GENERIC_MAPPING{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                         FILE_ALL_ACCESS};
}

bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME;
}

// The change rights that matter for this path: a folder's include deleting
// what it holds.
DWORD ChangeRightsOf(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
             ? kFolderChangeRights
             : kChangeRights;
}

// The file's owner and permissions; empty with the error when it cannot be read.
std::vector<BYTE> SecurityOf(const std::string& path, SECURITY_INFORMATION what, DWORD& error) {
  const SecurityCalls& c = Calls();
  DWORD need = 0;
  error = 0;
  c.getFileSecurity(path.c_str(), what, nullptr, 0, &need);
  if (need == 0) {
    error = ::GetLastError();
    // Read as "may change": the trace tells that from a real permission.
    if (!IsMissing(error)) TraceFailure("GetFileSecurityA");
    return {};
  }
  std::vector<BYTE> sd(need);
  if (!c.getFileSecurity(path.c_str(), what, sd.data(), need, &need)) {
    error = ::GetLastError();
    if (!IsMissing(error)) TraceFailure("GetFileSecurityA");
    return {};
  }
  return sd;
}

// S-1-5-32-544, S-1-5-18 and S-1-5-80-956008885-...-2271478464, compared by
// their parts: no lookup, and nothing that old Windows lacks.
bool IsSid(PSID sid, BYTE authority, std::initializer_list<DWORD> parts) {
  const SID* s = static_cast<const SID*>(sid);
  if (!s || s->Revision != 1 || s->SubAuthorityCount != parts.size()) return false;
  const BYTE* a = s->IdentifierAuthority.Value;
  if (a[0] || a[1] || a[2] || a[3] || a[4] || a[5] != authority) return false;
  DWORD i = 0;
  for (DWORD part : parts)
    if (s->SubAuthority[i++] != part) return false;
  return true;
}

bool IsAdministrativeSid(PSID sid) {
  return IsSid(sid, 5, {32, 544}) || IsSid(sid, 5, {18}) ||
         IsSid(sid, 5, {80, 956008885u, 3418522649u, 1831038044u, 1853292631u, 2271478464u});
}

// Looked up: Vista and later only.
std::string FinalPathOf(HANDLE h) {
  using GetFinalPathFn = DWORD(WINAPI*)(HANDLE, LPSTR, DWORD, DWORD);
  static const auto finalPath = ProcOf<GetFinalPathFn>(::GetModuleHandleA("kernel32.dll"),
                                                       "GetFinalPathNameByHandleA");
  if (!finalPath) return "";
  std::string path(MAX_PATH + 1, '\0');
  DWORD n = finalPath(h, path.data(), static_cast<DWORD>(path.size()), 0);  // VOLUME_NAME_DOS
  if (n >= path.size()) {
    path.assign(n + 1, '\0');
    n = finalPath(h, path.data(), static_cast<DWORD>(path.size()), 0);
  }
  if (n == 0 || n >= path.size()) return "";
  path.resize(n);
  if (path.compare(0, 8, "\\\\?\\UNC\\") == 0) return "\\" + path.substr(7);
  if (path.compare(0, 4, "\\\\?\\") == 0) return path.substr(4);
  return path;
}

class Win32FileHold : public FileHold {
 public:
  explicit Win32FileHold(HANDLE h) : h_(h) {}
  ~Win32FileHold() override { ::CloseHandle(h_); }
  std::string HeldPath() override { return FinalPathOf(h_); }

 private:
  HANDLE h_;
};

}  // namespace

TokenKind ProcessTokenKind() {
#ifdef ORDOVAN_TEST_LIMITED_TOKEN
  // The Wine tests' twin (fixtures/ORDLIMITED.EXE): Wine's tokens are always
  // elevated, and the request must still be reachable there.
  return TokenKind::Limited;
#endif
  // TokenElevationType (18) and TokenElevation (20) by number: the headers
  // name them only for Vista and later. Older systems reject the classes;
  // Windows 9x has no tokens.
  constexpr int kTokenElevationType = 18;
  constexpr int kTokenElevation = 20;
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return TokenKind::None;
  DWORD type = 0, elevated = 0, size = 0;
  const BOOL typeOk = ::GetTokenInformation(
      token, static_cast<TOKEN_INFORMATION_CLASS>(kTokenElevationType), &type, sizeof type, &size);
  const BOOL elevatedOk = ::GetTokenInformation(
      token, static_cast<TOKEN_INFORMATION_CLASS>(kTokenElevation), &elevated, sizeof elevated,
      &size);
  ::CloseHandle(token);
  if (!typeOk || !elevatedOk) return TokenKind::None;
  switch (type) {
    case 2:  // TokenElevationTypeFull: the elevated half of a split token
      return TokenKind::Elevated;
    case 3:  // TokenElevationTypeLimited
      return TokenKind::Limited;
    default:  // TokenElevationTypeDefault: never split
      return elevated ? TokenKind::Full : TokenKind::Standard;
  }
}

Changeable UserMayChangePath(const std::string& path) {
  // The system's access check of this process's token against the file's
  // security, for the maximum it allows. (Opening the file with the rights
  // would ask the same on Windows, but Wine answers such opens of folders,
  // and the permission rights of files, without a check.)
  const SecurityCalls& c = Calls();
  if (!c.Complete()) return Changeable::Yes;
  DWORD error = 0;
  std::vector<BYTE> sd =
      SecurityOf(path, OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
                           DACL_SECURITY_INFORMATION, error);
  if (sd.empty()) return IsMissing(error) ? Changeable::Missing : Changeable::Yes;
  HANDLE token = nullptr, identification = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &token)) {
    TraceFailure("OpenProcessToken", "for the access check");
    return Changeable::Yes;
  }
  const BOOL duplicated = c.duplicateToken(token, SecurityIdentification, &identification);
  if (!duplicated) TraceFailure("DuplicateToken", "for the access check");
  ::CloseHandle(token);
  if (!duplicated) return Changeable::Yes;
  GENERIC_MAPPING mapping = FileMapping();
  PRIVILEGE_SET privileges{};
  DWORD privilegesSize = sizeof privileges;
  DWORD granted = 0;
  BOOL status = FALSE;
  const BOOL checked = c.accessCheck(sd.data(), identification, MAXIMUM_ALLOWED, &mapping,
                                     &privileges, &privilegesSize, &granted, &status);
  if (!checked) TraceFailure("AccessCheck");
  ::CloseHandle(identification);
  if (!checked) return Changeable::Yes;
  return status && (granted & ChangeRightsOf(path)) ? Changeable::Yes : Changeable::No;
}

Changeable OthersMayChangePath(const std::string& path) {
  const SecurityCalls& c = Calls();
  if (!c.Complete()) return Changeable::Yes;
  DWORD error = 0;
  std::vector<BYTE> sd =
      SecurityOf(path, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, error);
  if (sd.empty()) return IsMissing(error) ? Changeable::Missing : Changeable::Yes;
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  if (!c.getOwner(sd.data(), &owner, &defaulted)) {
    TraceFailure("GetSecurityDescriptorOwner");
    return Changeable::Yes;
  }
  if (!IsAdministrativeSid(owner)) return Changeable::Yes;
  BOOL present = FALSE;
  PACL dacl = nullptr;
  if (!c.getDacl(sd.data(), &present, &dacl, &defaulted)) {
    TraceFailure("GetSecurityDescriptorDacl");
    return Changeable::Yes;
  }
  // No permissions at all: everyone may do everything.
  if (!present || !dacl) return Changeable::Yes;
  const DWORD change = ChangeRightsOf(path);
  GENERIC_MAPPING mapping = FileMapping();
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!c.getAce(dacl, i, &ace)) {
      TraceFailure("GetAce");
      return Changeable::Yes;
    }
    const ACE_HEADER* header = static_cast<const ACE_HEADER*>(ace);
    if (header->AceFlags & INHERIT_ONLY_ACE) continue;  // only for what is made inside
    switch (header->AceType) {
      case ACCESS_DENIED_ACE_TYPE:
      case SYSTEM_AUDIT_ACE_TYPE:
      case SYSTEM_ALARM_ACE_TYPE:
        continue;  // they grant nothing
      case ACCESS_ALLOWED_ACE_TYPE: {
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
        DWORD mask = allowed->Mask;
        c.mapGenericMask(&mask, &mapping);
        if ((mask & change) &&
            !IsAdministrativeSid(const_cast<DWORD*>(&allowed->SidStart)))
          return Changeable::Yes;
        continue;
      }
      default:
        // Object, callback and conditional entries: not read here, so not trusted.
        return Changeable::Yes;
    }
  }
  return Changeable::No;
}

std::unique_ptr<FileHold> HoldFileAgainstChange(const std::string& path) {
  // Sharing for reading only: writers, deleters and renamers are refused
  // while the handle lives.
  HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<Win32FileHold>(h);
}

std::unique_ptr<FileHold> HoldFolderAgainstChange(const std::string& path) {
  // A folder opens only with backup semantics. Without FILE_SHARE_DELETE
  // no one can rename or delete it while the handle lives, nor a folder
  // above it; files inside stay free to be written.
  HANDLE h = ::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<Win32FileHold>(h);
}

}  // namespace ordovan
