// Inputs that the fuzzers (bench/fuzz) once broke, kept as fixtures under
// tests/fixtures/fuzz. Each input's first byte is the fuzzer's choice of a
// failing platform call; the tests below reproduce that failure by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "components/ComponentPass.h"
#include "components/ReplaceAtRestart.h"
#include "startup/Session.h"
#include "sim/FakeMachine.h"

namespace ordovan::test {

using namespace ordovan::sim;
namespace {

std::string Fixture(const std::string& name) {
  const auto path = std::filesystem::path(__FILE__).parent_path() / ".." / "fixtures" / "fuzz" / name;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::string kIni = "C:\\WINDOWS\\WININIT.INI";

// A Windows 98 machine whose directory search misses WININIT.INI.
class SearchMissesWininit : public FakeMachine {
 public:
  std::vector<FoundFile> Find(const std::string& pattern) override {
    if (Upper(pattern) == Upper(kIni)) return {};
    return FakeMachine::Find(pattern);
  }
};

TEST(FuzzRegressions, WininitWithoutFinalLineEndKeepsEveryLineWhenTheSearchMissesIt) {
  struct Case {
    const char* fixture;
    bool searchMisses;
  };
  const Case cases[] = {{"wininit-no-final-line-end.bin", true},
                        {"wininit-no-final-line-end.bin", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + (c.searchMisses ? ", search misses" : ""));
    const std::string input = Fixture(c.fixture);
    ASSERT_GT(input.size(), 1u);
    const std::string before = input.substr(1);

    SearchMissesWininit missing;
    FakeMachine plain;
    FakeMachine& m = c.searchMisses ? missing : plain;
    m.SetOs(1, 4, 10);
    m.AddFile(kIni, before);
    m.AddFile("C:\\PROD\\APP\\INSTALL\\X.DL_", "new");
    Platform pf = m.platform();
    ordovan::Session run(pf);
    run.Prepare([&](RunSetup& s) { s.Os = OsCode::Win98; });

    ScheduleReplaceAtRestart(run, "C:\\PROD\\APP\\INSTALL", "X.DL_", "C:\\WINDOWS\\system32", "X.DLL");

    std::set<std::string> after;
    for (const auto& l : ReaderLines(m.Content(kIni))) after.insert(Upper(l));
    for (const auto& l : ReaderLines(before))
      EXPECT_EQ(after.count(Upper(l)), 1u) << "lost: " << l;
    // A file that the search never finds is not replaced by the merge, so
    // it stays as it was; otherwise it gains the entry.
    if (c.searchMisses)
      EXPECT_EQ(m.Content(kIni), before);
    else
      EXPECT_EQ(after.count(Upper("C:\\WINDOWS\\system32\\X.DLL=C:\\WINDOWS\\system32\\xx0.bak")),
                1u);
  }
}

}  // namespace
}  // namespace ordovan::test
