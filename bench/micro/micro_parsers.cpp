// Micro-benchmarks of the readers of outside text and of the WININIT.INI
// merge, from 100 to 10,000 lines, with Google Benchmark's fit of the cost
// against the line count (a linear reader fits O(N) with a small RMS).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/PreparedMachine.h"
#include "components/ComponentPass.h"
#include "components/ReplaceAtRestart.h"
#include "components/Versions.h"
#include "components/PathMacros.h"
#include "components/ListLine.h"
#include "core/Numbers.h"
#include "core/CentralDefinition.h"
#include "shell/StartMenu.h"

namespace {

using namespace ordovan;

using Machine = bench::PreparedMachine;

std::vector<std::string> ListLines(int64_t n) {
  static const char* const kFolders[] = {"$(WinSysPath)\\", "$(Shared)\\", "$(AppPath)\\TERMAPP\\",
                                         "$(WinPath)\\"};
  std::vector<std::string> lines;
  for (int64_t i = 0; i < n; ++i)
    lines.push_back("C" + std::to_string(i) + ".DLL," + kFolders[i % 4] +
                    ",$(DLLSelfRegister),,77148,6.0.2900." + std::to_string(i % 9999) + ",A,C" +
                    std::to_string(i) + ".DL_");
  return lines;
}

// A line of INSTALL.LST as the pass reads it: split, filter, folder, version.
void BM_ListLines(benchmark::State& state) {
  Machine x;
  const std::vector<std::string> lines = ListLines(state.range(0));
  for (auto _ : state) {
    for (const std::string& text : lines) {
      ComponentLine line;
      ParseListLine(text, line);
      if (!OsMatches(line.Os, x.run.setup.Os)) continue;
      benchmark::DoNotOptimize(ExpandFolderMacros(x.run, line.Folder));
      benchmark::DoNotOptimize(ParseVersion(line.Version));
      benchmark::DoNotOptimize(ReadWholeNumber(line.Size));
    }
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListLines)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);

// KOZPONT.DEF: the last of N fields.
void BM_CentralField(benchmark::State& state) {
  std::string content;
  for (int64_t i = 0; i < state.range(0); ++i) content += "field" + std::to_string(i) + ";";
  content += "\r\n";
  const int32_t last = static_cast<int32_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(CentralFieldOf(content, last));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CentralField)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);

class VectorReader : public LineReader {
 public:
  explicit VectorReader(const std::vector<std::string>& lines) : lines_(lines) {}
  ReadResult ReadLine(std::string& line) override {
    if (at_ == lines_.size()) return ReadResult::End;
    line = lines_[at_++];
    return ReadResult::Line;
  }

 private:
  const std::vector<std::string>& lines_;
  size_t at_ = 0;
};

// TELEP.DEF: an icon section of N lines (five per shortcut).
void BM_TelepLines(benchmark::State& state) {
  std::vector<std::string> lines = {"[IconGroups]", "Name=\"Ordovan\""};
  for (int64_t i = 1; static_cast<int64_t>(lines.size()) < state.range(0); ++i) {
    const std::string n = std::to_string(i);
    lines.push_back("Icon" + n + "=\"Program " + n + "\"");
    lines.push_back("Title" + n + "=\"$(AppPath)\\P" + n + ".EXE\"");
    lines.push_back("Argument" + n + "=\"-x " + n + "\"");
    lines.push_back("Link" + n + "=Program " + n);
    lines.push_back("; comment " + n);
  }
  lines.resize(static_cast<size_t>(state.range(0)));
  IconMacroValues values{"C:\\WINDOWS\\", "C:\\WINDOWS\\system32\\", "C:\\PROD", "TERMAPP",
                         "KOZOS"};
  int64_t entries = 0;
  for (auto _ : state) {
    VectorReader reader(lines);
    ScanIconGroups(reader, values, true, [&entries](const IconGroupEntry&) { ++entries; });
  }
  benchmark::DoNotOptimize(entries);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TelepLines)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);

// WININIT.INI of N lines merged with one more entry on Windows 98. The
// stored copy is missing, so no temporary file piles up between iterations
// (the entry is written all the same), and the entry for the same file
// replaces the one before: the file keeps its size.
void BM_WininitMerge(benchmark::State& state) {
  Machine x;
  x.m.SetOs(1, 4, 10);
  x.run.Prepare([&](RunSetup& s) { s.Os = OsCode::Win98; });
  std::string ini = "[Boot]\r\nshell=explorer.exe\r\n[rename]\r\n";
  for (int64_t i = 3; i < state.range(0); ++i)
    ini += "C:\\WINDOWS\\system32\\F" + std::to_string(i) + ".DLL=C:\\WINDOWS\\system32\\xx" +
           std::to_string(i) + ".bak\r\n";
  x.m.AddFile("C:\\WINDOWS\\WININIT.INI", ini);
  for (auto _ : state)
    ScheduleReplaceAtRestart(x.run, "C:\\PROD\\APP\\INSTALL", "X.DL_", "C:\\WINDOWS\\system32", "X.DLL");
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WininitMerge)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
