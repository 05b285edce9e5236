#include "platform/win32/Win32System.h"

#include <cstring>
#include <vector>

#include "platform/win32/Win32Security.h"
#include "platform/win32/Win32Versions.h"
#include "platform/win32/WinText.h"

namespace ordovan {

Win32System::Win32System() = default;

Win32System::~Win32System() {
  if (instanceMutex_) CloseHandle(instanceMutex_);
}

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

bool Win32System::AnotherInstanceRunning() {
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
  return instanceMutex_ != nullptr && ::GetLastError() == ERROR_ALREADY_EXISTS;
}

std::string Win32System::DecimalSeparator() {
  char buf[8] = {};
  if (::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buf, sizeof buf) <= 0) return ".";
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

void Win32System::ReleaseInstanceMark() {
  if (instanceMutex_) ::CloseHandle(instanceMutex_);
  instanceMutex_ = nullptr;
}

}  // namespace ordovan
