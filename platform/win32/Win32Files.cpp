#include "platform/win32/Win32Files.h"

#include "platform/win32/WinHeaders.h"

#include <vector>

#include "platform/win32/SystemLibrary.h"

namespace ordovan {

namespace {

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  bool Close() {
    if (h_ == INVALID_HANDLE_VALUE) return true;
    BOOL r = ::CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
    return r != FALSE;
  }

 private:
  HANDLE h_;
};

// A call's outcome: when it failed, its error, taken before any other call
// can change it.
FileDone Done(bool ok) { return ok ? FileDone{} : FileDone::Failed(::GetLastError()); }

HANDLE OpenRead(const std::string& path) {
  return ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool WriteAll(HANDLE h, const std::string& data) {
  DWORD written = 0;
  return ::WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) &&
         written == data.size();
}

// Lines end at CR LF, CR or LF.
class FileLineReader : public LineReader {
 public:
  explicit FileLineReader(HANDLE h) : file_(h) {}
  ReadResult ReadLine(std::string& line) override {
    line.clear();
    bool any = false;
    for (;;) {
      if (pos_ == buffer_.size()) {
        if (eof_) return any ? ReadResult::Line : ReadResult::End;
        if (!Fill()) return ReadResult::Error;
        continue;
      }
      char c = buffer_[pos_++];
      if (skipLf_) {
        skipLf_ = false;
        if (c == '\n') continue;
      }
      if (c == '\r') {
        skipLf_ = true;
        return ReadResult::Line;
      }
      if (c == '\n') return ReadResult::Line;
      line.push_back(c);
      any = true;
    }
  }

 private:
  bool Fill() {
    buffer_.resize(65536);
    DWORD got = 0;
    if (!::ReadFile(file_.get(), buffer_.data(), static_cast<DWORD>(buffer_.size()), &got, nullptr)) {
      buffer_.clear();
      pos_ = 0;
      return false;
    }
    buffer_.resize(got);
    pos_ = 0;
    if (got == 0) eof_ = true;
    return true;
  }

  Handle file_;
  std::vector<char> buffer_;
  size_t pos_ = 0;
  bool eof_ = false;
  bool skipLf_ = false;
};

class FileLineWriter : public LineWriter {
 public:
  explicit FileLineWriter(HANDLE h) : file_(h) {}
  FileDone WriteLine(const std::string& text) override {
    if (!file_.ok()) return FileDone::Failed(ERROR_INVALID_HANDLE);
    return Done(WriteAll(file_.get(), text + "\r\n"));
  }
  // What was written reaches the disk before the file counts as complete.
  FileDone Close() override {
    const FileDone flushed = Done(!file_.ok() || ::FlushFileBuffers(file_.get()) != FALSE);
    const FileDone closed = Done(file_.Close());
    return closed ? flushed : closed;
  }

 private:
  Handle file_;
};

class FileBlockReader : public BlockReader {
 public:
  explicit FileBlockReader(HANDLE h) : file_(h) {}
  bool Read(char* buffer, uint32_t n) override {
    DWORD got = 0;
    return ::ReadFile(file_.get(), buffer, n, &got, nullptr) && got == n;
  }

 private:
  Handle file_;
};

}  // namespace

std::vector<FoundFile> Win32Files::Find(const std::string& pattern) {
  std::vector<FoundFile> out;
  WIN32_FIND_DATAA data;
  HANDLE h = ::FindFirstFileA(pattern.c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    const std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    out.push_back({name, data.dwFileAttributes});
  } while (::FindNextFileA(h, &data));
  ::FindClose(h);
  return out;
}

std::optional<int64_t> Win32Files::FileLength(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::optional<LocalTime> Win32Files::LastWriteTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  FILETIME local;
  SYSTEMTIME t;
  if (!::FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !::FileTimeToSystemTime(&local, &t))
    return std::nullopt;
  return LocalTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

FileDone Win32Files::SetAttributes(const std::string& path, uint32_t attributes) {
  const DWORD set = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
  return Done(::SetFileAttributesA(path.c_str(), set) != FALSE);
}

FileDone Win32Files::CreateFolder(const std::string& path) {
  return Done(::CreateDirectoryA(path.c_str(), nullptr) != FALSE);
}

FileDone Win32Files::SetCurrentFolder(const std::string& path) {
  return Done(::SetCurrentDirectoryA(path.c_str()) != FALSE);
}

FileDone Win32Files::DeleteFile(const std::string& path) {
  return Done(::DeleteFileA(path.c_str()) != FALSE);
}

FileDone Win32Files::CopyFile(const std::string& source, const std::string& target,
                              bool failIfExists) {
  return Done(::CopyFileA(source.c_str(), target.c_str(), failIfExists ? TRUE : FALSE) != FALSE);
}

namespace {

std::string SystemFolderText(UINT (WINAPI* get)(LPSTR, UINT)) {
  char buffer[MAX_PATH + 1] = {};
  UINT n = get(buffer, MAX_PATH + 1);
  if (n == 0 || n > MAX_PATH) return {};
  std::string folder(buffer, n);
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder;
}

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  return ::CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, a.data(),
                          static_cast<int>(a.size()), b.data(), static_cast<int>(b.size())) ==
         CSTR_EQUAL;
}

// A 32-bit process on 64-bit Windows sees SysWOW64 under the system
// folder's name, but the delayed moves are carried out at boot by 64-bit
// code, for which that name is the 64-bit folder: it finds no staged file
// and drops the move. Such paths are recorded with the real folder's name,
// which no view redirects; the folders that WoW64 leaves alone keep theirs.
std::string PathForBootTime(const std::string& path) {
  using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
  using GetSystemWow64DirectoryFn = UINT(WINAPI*)(LPSTR, UINT);
  HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
  auto isWow64Process = ProcOf<IsWow64ProcessFn>(kernel, "IsWow64Process");
  auto getWow64Folder = ProcOf<GetSystemWow64DirectoryFn>(kernel, "GetSystemWow64DirectoryA");
  BOOL wow64 = FALSE;
  if (!isWow64Process || !getWow64Folder || !isWow64Process(::GetCurrentProcess(), &wow64) ||
      !wow64)
    return path;
  const std::string system = SystemFolderText(::GetSystemDirectoryA);
  const std::string real = SystemFolderText(getWow64Folder);
  if (system.empty() || real.empty() || path.size() <= system.size() ||
      path[system.size()] != '\\' || !SameTextIgnoringCase(path.substr(0, system.size()), system))
    return path;
  const std::string rest = path.substr(system.size());  // begins with a backslash
  for (const char* kept : {"\\catroot\\", "\\catroot2\\", "\\drivers\\etc\\", "\\logfiles\\",
                           "\\spool\\"}) {
    const std::string k(kept);
    if (rest.size() > k.size() && SameTextIgnoringCase(rest.substr(0, k.size()), k)) return path;
  }
  return real + rest;
}

}  // namespace

FileDone Win32Files::MoveFileEx(const std::string& source, const std::string& target,
                                uint32_t flags) {
  if (flags & MOVEFILE_DELAY_UNTIL_REBOOT) {
    const std::string bootSource = PathForBootTime(source);
    const std::string bootTarget = PathForBootTime(target);
    return Done(::MoveFileExA(bootSource.c_str(), bootTarget.c_str(), flags) != FALSE);
  }
  return Done(::MoveFileExA(source.c_str(), target.c_str(), flags) != FALSE);
}

std::string Win32Files::PathAtBoot(const std::string& path) { return PathForBootTime(path); }

uint32_t Win32Files::WriteOpenError(const std::string& path) {
  // Shares everything: only a holder that shares no writing, or a running
  // image, refuses it for sharing. Windows 95, 98 and Me know no
  // FILE_SHARE_DELETE.
  HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_INVALID_PARAMETER)
    h = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return ::GetLastError();
  ::CloseHandle(h);
  return 0;
}

bool Win32Files::OnNetworkDrive(const std::string& path) {
  if (path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/'))
    return true;
  if (path.size() < 2 || path[1] != ':') return false;
  const std::string root = path.substr(0, 2) + "\\";
  return ::GetDriveTypeA(root.c_str()) == DRIVE_REMOTE;
}

std::string Win32Files::ShortPath(const std::string& path) {
  std::vector<char> buffer(MAX_PATH + 1);
  DWORD n = ::GetShortPathNameA(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
  if (n >= buffer.size()) {
    buffer.resize(n + 1);
    n = ::GetShortPathNameA(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
  }
  if (n == 0 || n >= buffer.size()) return path;
  return std::string(buffer.data(), n);
}

FileDone Win32Files::MoveFile(const std::string& source, const std::string& target) {
  return Done(::MoveFileA(source.c_str(), target.c_str()) != FALSE);
}

FileDone Win32Files::FlushFile(const std::string& path) {
  // The cache is the file's, not the handle's: a new handle flushes what
  // CopyFileA left in it.
  Handle h(::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.ok()) return FileDone::Failed(::GetLastError());
  // The flush's error is taken before the handle is closed.
  if (!::FlushFileBuffers(h.get())) return FileDone::Failed(::GetLastError());
  return Done(h.Close());
}

std::optional<std::string> Win32Files::ReadAll(const std::string& path) {
  Handle h(OpenRead(path));
  if (!h.ok()) return std::nullopt;
  std::string out;
  char buf[65536];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(h.get(), buf, sizeof buf, &got, nullptr)) return std::nullopt;
    if (got == 0) break;
    out.append(buf, got);
  }
  return out;
}

std::unique_ptr<LineReader> Win32Files::OpenForReading(const std::string& path) {
  HANDLE h = OpenRead(path);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<FileLineReader>(h);
}

OpenedWriter Win32Files::OpenForWriting(const std::string& path) {
  // CREATE_ALWAYS refuses an existing hidden or system file unless asked
  // with the same attributes; our own files are rewritten and stay so.
  DWORD keep = ::GetFileAttributesA(path.c_str());
  keep = keep == INVALID_FILE_ATTRIBUTES ? 0 : keep & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                           keep ? keep : FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {nullptr, ::GetLastError()};
  return {std::make_unique<FileLineWriter>(h), 0};
}

FileDone Win32Files::AppendLine(const std::string& path, const std::string& text) {
  // Append access alone: the system puts every write at the end of the
  // file, so two processes appending at once never write over each other's
  // line, and the line with its end goes out in one write.
  HANDLE raw = ::CreateFileA(path.c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  const bool seek = raw == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_INVALID_PARAMETER;
  if (seek) {
    // Windows 95, 98 and Me know no append access: the end is sought.
    raw = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (raw == INVALID_HANDLE_VALUE) return FileDone::Failed(::GetLastError());
  Handle h(raw);
  if (seek && ::SetFilePointer(h.get(), 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER)
    if (const DWORD error = ::GetLastError(); error != NO_ERROR) return FileDone::Failed(error);
  const FileDone written = Done(WriteAll(h.get(), text + "\r\n"));
  const FileDone closed = Done(h.Close());
  return written ? closed : written;
}

std::unique_ptr<BlockReader> Win32Files::OpenBinary(const std::string& path) {
  // Read once from start to end: the cache may read ahead and drop early.
  HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<FileBlockReader>(h);
}

}  // namespace ordovan
