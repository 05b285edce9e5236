// A prepared run on the in-memory machine, as the component pass finds it
// after the preparation: an XP machine, program in C:\PROD\APP.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "startup/Session.h"
#include "sim/FakeMachine.h"

namespace ordovan::test {

using namespace ordovan::sim;

// Fields are built in declaration order: the machine first, then the platform taken from it, then
// the session on that platform, so moving a field above the one it is built from would construct
// it from an unbuilt object.
struct PassBench {
  FakeMachine m;
  Platform pf{m.platform()};
  Session run{pf};

  // kInstall and kSys end in a backslash so a bare file name can be appended, as List does with
  // INSTALL.LST.
  static constexpr const char* kInstall = "C:\\PROD\\APP\\INSTALL\\";
  static constexpr const char* kSys = "C:\\WINDOWS\\system32\\";
  static constexpr const char* kLog = "C:\\PROD\\APP\\install\\ordlog.DBG";

  // Every bench starts from this XP setup; tests change single fields afterwards with their own
  // Prepare calls, as UseWin98 does with Os.
  PassBench() {
    run.Prepare([](RunSetup& st) {
      st.Os = OsCode::WinXP;
      st.WindowsFolder = "C:\\WINDOWS\\";
      st.SystemFolder = kSys;
      st.BaseFolder = "C:\\PROD";
      st.CommonFilesFolder = "C:\\Program Files\\Common Files\\";
      st.SharedFolderName = "KOZOS";
      st.AppFolderName = "APP";
    });
  }

  void UseWin98() {
    // The machine's reported version and the session's OsCode are changed together, so the
    // simulated system and the run agree on Windows 98.
    m.SetOs(1, 4, 10);
    run.Prepare([&](RunSetup& s) { s.Os = OsCode::Win98; });
  }

  // INSTALL.LST from its lines (UTF-8 in the test, code page 1250 on disk).
  void List(std::initializer_list<std::string> lines) {
    std::string content;
    // Every line, the last included, gets CR LF after its code page 1250 bytes: {"A","B"} becomes
    // "A\r\nB\r\n".
    for (const std::string& l : lines) content += Cp1250(l) + "\r\n";
    m.AddFile(std::string(kInstall) + "INSTALL.LST", content);
  }

  // The run log's texts, without their time stamps.
  std::vector<std::string> Log() const {
    std::vector<std::string> out;
    // A run that never wrote its log gives an empty list instead of reading a missing file.
    if (!m.HasFile(kLog)) return out;
    std::string content = m.Content(kLog);
    size_t pos = 0;
    while (pos < content.size()) {
      size_t e = content.find("\r\n", pos);
      std::string line = content.substr(pos, e - pos);
      size_t dash = line.find(" - ");
      out.push_back(dash == std::string::npos ? line : line.substr(dash + 3));
      pos = e + 2;
    }
    return out;
  }

  // Returns a copy of the control's items, so later activity of the pass does not change what the
  // test holds.
  std::vector<std::string> Items(Control list) { return m.listItems[list]; }

  // File content as lines (CR LF), for WININIT.INI.
  std::vector<std::string> Lines(const std::string& path) const {
    std::vector<std::string> out;
    std::string content = m.Content(path);
    size_t pos = 0;
    while (pos < content.size()) {
      size_t e = content.find("\r\n", pos);
      // A last line without CR LF is still taken whole, and a trailing CR LF adds no empty
      // element: "[rename]\r\nA=B" gives {"[rename]", "A=B"}.
      if (e == std::string::npos) e = content.size();
      out.push_back(content.substr(pos, e - pos));
      pos = e + 2;
    }
    return out;
  }
};

// Delegates to the machine, but the reader of one file fails after some
// lines and the writer of another may fail.
class FlakyFiles : public FilesPort {
 public:
  // Only a reference to the machine is kept, so the wrapper must not outlive it.
  explicit FlakyFiles(FakeMachine& m) : m_(m) {}
  // Reads and writes are wrapped only for paths equal to these, ignoring case; every other call
  // goes straight to the machine.
  std::string failingReadPath;
  int linesBeforeFailure = 0;
  std::string failingWritePath;

  std::vector<FoundFile> Find(const std::string& p) override { return m_.Find(p); }
  std::optional<int64_t> FileLength(const std::string& p) override { return m_.FileLength(p); }
  std::optional<LocalTime> LastWriteTime(const std::string& p) override {
    return m_.LastWriteTime(p);
  }
  FileDone SetAttributes(const std::string& p, uint32_t a) override {
    return m_.SetAttributes(p, a);
  }
  FileDone CreateFolder(const std::string& p) override { return m_.CreateFolder(p); }
  FileDone SetCurrentFolder(const std::string& p) override { return m_.SetCurrentFolder(p); }
  FileDone DeleteFile(const std::string& p) override { return m_.DeleteFile(p); }
  FileDone CopyFile(const std::string& s, const std::string& t, bool f) override {
    return m_.CopyFile(s, t, f);
  }
  FileDone MoveFileEx(const std::string& s, const std::string& t, uint32_t f) override {
    return m_.MoveFileEx(s, t, f);
  }
  FileDone MoveFile(const std::string& s, const std::string& t) override {
    return m_.MoveFile(s, t);
  }
  FileDone FlushFile(const std::string& p) override { return m_.FlushFile(p); }
  std::optional<std::string> ReadAll(const std::string& p) override { return m_.ReadAll(p); }
  std::unique_ptr<LineReader> OpenForReading(const std::string& p) override {
    auto inner = m_.OpenForReading(p);
    // The machine's reader is opened first, so a missing file still yields the machine's own empty
    // result rather than a wrapped one.
    if (!inner || Upper(p) != Upper(failingReadPath)) return inner;
    return std::make_unique<Reader>(std::move(inner), linesBeforeFailure);
  }
  OpenedWriter OpenForWriting(const std::string& p) override {
    OpenedWriter inner = m_.OpenForWriting(p);
    if (!inner.writer || Upper(p) != Upper(failingWritePath)) return inner;
    // The machine's writer stays underneath the wrapper, so lines still reach the file.
    return {std::make_unique<Writer>(std::move(inner.writer)), 0};
  }
  FileDone AppendLine(const std::string& p, const std::string& t) override {
    return m_.AppendLine(p, t);
  }
  std::unique_ptr<BlockReader> OpenBinary(const std::string& p) override {
    return m_.OpenBinary(p);
  }
  uint32_t WriteOpenError(const std::string& p) override { return m_.WriteOpenError(p); }
  bool OnNetworkDrive(const std::string& p) override { return m_.OnNetworkDrive(p); }
  std::string ShortPath(const std::string& p) override { return m_.ShortPath(p); }
  std::string PathAtBoot(const std::string& p) override { return m_.PathAtBoot(p); }

 private:
  struct Reader : LineReader {
    Reader(std::unique_ptr<LineReader> inner, int lines) : inner(std::move(inner)), left(lines) {}
    ReadResult ReadLine(std::string& line) override {
      // Post-decrement lets exactly linesBeforeFailure reads through: with 2, the first two calls
      // read and the third and later return Error without touching the inner reader; with 0 the
      // first call fails.
      if (left-- <= 0) return ReadResult::Error;
      return inner->ReadLine(line);
    }
    std::unique_ptr<LineReader> inner;
    int left;
  };
  struct Writer : LineWriter {
    explicit Writer(std::unique_ptr<LineWriter> inner) : inner(std::move(inner)) {}
    FileDone WriteLine(const std::string& text) override {
      // The line is written before the failure is reported, so the file holds the second line even
      // though its WriteLine reports a full disk.
      inner->WriteLine(text);
      // The disk fills up at the second line.
      return ++count < 2 ? FileDone{} : FileDone::Failed(kErrorDiskFull);
    }
    FileDone Close() override { return inner->Close(); }
    std::unique_ptr<LineWriter> inner;
    int count = 0;
  };
  FakeMachine& m_;
};

// UTF-8 expectations in the machine's code page.
inline std::vector<std::string> Ansi(std::initializer_list<std::string> lines) {
  std::vector<std::string> out;
  // Converts UTF-8 expectations to the bytes the machine stores, so they compare equal to what Log
  // and Items return.
  for (const std::string& l : lines) out.push_back(Cp1250(l));
  return out;
}

}  // namespace ordovan::test
