// Fault injection: a whole first run on the in-memory machine with the k-th
// failable platform call failing, for every k until a run makes fewer calls.
// Whatever fails, the run ends the way the program ends (never another
// exception), WININIT.INI keeps its lines, the marker list is refreshed or
// the next run is a full check again, and a lost log line changes nothing
// else.
#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "tests/support/Scenario.h"

namespace ordovan::test {
namespace {

const std::string kSys = "C:\\WINDOWS\\system32\\";
const std::string kInstall = "C:\\PROD\\APP\\INSTALL\\";
const std::string kList = kInstall + "INSTALL.LST";
const std::string kMarker = "C:\\Program Files\\Common Files\\velkor\\TERMAPP.lst";
const std::string kWininit = "C:\\WINDOWS\\WININIT.INI";

// Remembers whether the chosen failing call was a write of the run log.
class WatchedMachine : public FakeMachine {
 public:
  bool logWriteFailed = false;
  FileDone AppendLine(const std::string& path, const std::string& text) override {
    const int64_t before = calls;
    const FileDone ok = FakeMachine::AppendLine(path, text);
    if (before < failAt && calls >= failAt && Upper(path) == Upper(kLog)) logWriteFailed = true;
    return ok;
  }
};

enum class Os { Xp, Win98 };
enum class Held { InUse, Free };

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t e = text.find("\r\n", pos);
    if (e == std::string::npos) e = text.size();
    out.push_back(text.substr(pos, e - pos));
    pos = e + 2;
  }
  return out;
}

// WININIT.INI before the run: another section, a rename section written
// with a capital R, and an older entry for the file in use.
const std::vector<std::string> kWininitBefore = {
    "[Boot]", "shell=explorer.exe", "[Rename]", "NUL=C:\\OLD\\GONE.TMP",
    kSys + "X.DLL=" + kSys + "xx7.bak", "[Other]", "a=b"};

// A product on its first run: copies of every registration kind, an older
// DLL in use, a bitmap, a file without version, the start-menu group and
// desktop copies from TELEP.DEF, and the uninstaller.
void LayFullProduct(FakeMachine& m, Os os, Held held) {
  if (os == Os::Win98) {
    m.SetOs(1, 4, 10);
    m.AddFolder("C:\\WINDOWS\\Start Menu\\Programs");
    std::string ini;
    for (const auto& l : kWininitBefore) ini += l + "\r\n";
    m.AddFile(kWininit, ini);
  }
  m.AddFolder("C:\\PROD\\APP\\install");
  m.AddFolder(m.programsFolderCommon);
  m.AddFolder("C:\\Documents and Settings\\All Users\\Desktop");
  m.AddFolder("C:\\WINDOWS\\Desktop");

  Product p;
  p.installList = {
      "; first run of the product",
      "A.DLL,$(WinSysPath)\\,$(DLLSelfRegister),,3,2.0.0.0,A,A.DL_",
      "T.TLB,$(WinSysPath)\\,$(TLBRegister),,3,1.0.0.0,A",
      "S.EXE,$(Shared)\\,$(ExeSelfRegister),,3,1.0.0.0,A",
      "X.DLL,$(WinSysPath)\\,$(DLLSelfRegister),,3,2.0.0.0,A,X.DL_",
      "R.TXT,$(WinPath)\\,,,5,,A",
      "LOGO.BMP,$(AppPath)\\TERMAPP\\,,,3,,A",
      "Z.DLL,$(WinSysPath)\\,,,3,1.0.0.0,4",
  };
  LayProduct(m, p);
  m.AddVersionedFile(kInstall + "A.DL_", 2, 0, 0, 0, "new");
  m.AddVersionedFile(kInstall + "T.TLB", 1, 0, 0, 0, "tlb");
  m.AddVersionedFile(kInstall + "S.EXE", 1, 0, 0, 0, "exe");
  m.AddVersionedFile(kInstall + "X.DL_", 2, 0, 0, 0, "new");
  m.AddFile(kInstall + "R.TXT", "hello");
  m.AddFile(kInstall + "LOGO.BMP", "bmp");
  m.AddVersionedFile(kSys + "X.DLL", 1, 0, 0, 0, "old");
  m.File(kSys + "X.DLL")->InUse = held == Held::InUse;
  m.AddVersionedFile(kSys + "T.TLB", 0, 9, 0, 0, "old");
  m.AddFile("C:\\WINDOWS\\R.TXT", "hi");
  m.AddFile("C:\\PROD\\TERMAPP\\UnInstall.exe", "MZ");

  const std::string telep =
      "[IconGroups]\r\nName=\"Ordovan\"\r\nIcon1=\"Terminal\"\r\nTitle1=\"TERM.EXE\"\r\n"
      "Argument1=\"-x\"\r\nLink1=Terminal\r\nIcon2=\"Help\"\r\nTitle2=\"HELP.EXE\"\r\n"
      "[GeneralIni]\r\nx=y\r\n";
  m.AddFile(kInstall + "TELEP.DEF", telep);
  m.AddFile("C:\\PROD\\APP\\TELEP.DEF", telep);
}

struct Ran {
  bool ended = false;
  int32_t code = 0;
  std::string escaped;  // what escaped other than ProgramEnded
};

Ran RunOnce(FakeMachine& m, const std::string& commandLine = "") {
  Ran r;
  try {
    Outcome o = RunProgram(m, commandLine);
    r.ended = o.ended;
    r.code = o.code;
  } catch (const std::exception& e) {
    r.escaped = e.what();
  } catch (...) {
    r.escaped = "an unknown exception";
  }
  return r;
}

bool MarkerRefreshed(FakeMachine& m) {
  const FakeFile* list = m.File(kList);
  const FakeFile* marker = m.File(kMarker);
  return list && marker && marker->Content == list->Content &&
         marker->LastWrite == list->LastWrite;
}

// Everything but the run log, for comparing a run with its fault-free twin.
std::vector<std::string> Snapshot(const FakeMachine& m) {
  std::vector<std::string> out;
  for (const auto& [path, f] : m.files)
    if (path != Upper(kLog))
      out.push_back(path + "|" + f.Content + "|" + std::to_string(f.Attributes));
  for (const auto& s : m.started) out.push_back("start " + s.CommandLine);
  for (const auto& d : m.delayedMoves) out.push_back("move " + d.Source + ">" + d.Target);
  for (const auto& s : m.shellLinkCalls) out.push_back("link " + s.Group + "\\" + s.Name);
  for (const auto& c : m.dllCalls) out.push_back("dll " + c);
  for (const auto& c : m.tlbCalls) out.push_back("tlb " + c);
  for (const auto& b : m.messageBoxes) out.push_back("box " + b.Text);
  out.push_back("restart " + std::to_string(m.restartShown));
  out.push_back("ended " + std::to_string(m.endedWith.value_or(-1)));
  return out;
}

void CheckEveryFault(Os os, Held held, const std::string& commandLine = "") {
  WatchedMachine clean;
  LayFullProduct(clean, os, held);
  const Ran base = RunOnce(clean, commandLine);
  ASSERT_TRUE(base.escaped.empty()) << base.escaped;
  ASSERT_TRUE(base.ended);
  // The file in use asks for a restart; otherwise the main program starts.
  ASSERT_EQ(clean.restartShown, held == Held::InUse ? 1 : 0);
  ASSERT_EQ(clean.started.size(), held == Held::InUse ? 1u : 2u);  // + the EXE server
  ASSERT_TRUE(MarkerRefreshed(clean));
  const std::vector<std::string> baseline = Snapshot(clean);
  const int64_t total = clean.calls;
  ASSERT_GT(total, 50);

  int logFaults = 0;
  for (int64_t k = 1;; ++k) {
    SCOPED_TRACE("failing call " + std::to_string(k));
    WatchedMachine m;
    LayFullProduct(m, os, held);
    m.failAt = k;
    const Ran r = RunOnce(m, commandLine);
    if (m.calls < k) break;
    ASSERT_LE(k, total + 1000) << "the run never ends its calls";

    EXPECT_TRUE(r.escaped.empty()) << "escaped: " << r.escaped;

    if (os == Os::Win98) {
      ASSERT_TRUE(m.HasFile(kWininit));
      // The merge writes the header as "[rename]": compare without case.
      std::vector<std::string> after = Lines(m.Content(kWininit));
      for (auto& line : after) line = Upper(line);
      for (const auto& line : kWininitBefore) {
        if (line.rfind(kSys + "X.DLL=", 0) == 0) continue;  // replaced by the new entry
        EXPECT_NE(std::find(after.begin(), after.end(), Upper(line)), after.end())
            << "WININIT.INI lost " << line;
      }
    }

    if (m.logWriteFailed) {
      ++logFaults;
      EXPECT_EQ(Snapshot(m), baseline) << "a lost log line changed the run";
    }

    // The next run, without faults: quick only when the marker was refreshed.
    const bool refreshed = MarkerRefreshed(m);
    m.failAt = -1;
    if (FakeFile* x = m.File(kSys + "X.DLL")) x->InUse = false;  // Windows restarted
    const size_t logBefore = m.HasFile(kLog) ? m.Content(kLog).size() : 0;
    const Ran next = RunOnce(m);
    EXPECT_TRUE(next.escaped.empty()) << "next run: " << next.escaped;
    const bool nextWasFull = (m.HasFile(kLog) ? m.Content(kLog).size() : 0) > logBefore;
    EXPECT_TRUE(refreshed || nextWasFull) << "the marker list is stale, yet the next run is quick";
    EXPECT_TRUE(MarkerRefreshed(m));
  }
  EXPECT_GT(logFaults, 10);  // the log writes were among the failing calls
}

TEST(FaultInjection, EveryCallOfAFirstRunOnXpWithAFileInUseMayFail) {
  CheckEveryFault(Os::Xp, Held::InUse);
}

TEST(FaultInjection, EveryCallOfAFirstRunOnWindows98WithAFileInUseMayFail) {
  CheckEveryFault(Os::Win98, Held::InUse);
}

// No restart: the run goes on to the shortcut refresh and the main program.
TEST(FaultInjection, EveryCallOfAFirstRunThatStartsTheMainProgramMayFail) {
  CheckEveryFault(Os::Xp, Held::Free);
}

// The full check adds the byte comparison of every installed file.
TEST(FaultInjection, EveryCallOfAFullCheckMayFail) { CheckEveryFault(Os::Xp, Held::Free, "H"); }

}  // namespace
}  // namespace ordovan::test
