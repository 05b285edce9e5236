// The TELEP.DEF reader, the value expansion and the group-name test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/StartMenu.h"

namespace ordovan {
namespace {

// Shared by every test in this file: the two Windows folders end in a backslash and the product
// folder does not, and the last two names are joined under the product folder, as the expected
// C:\PROD\APP and C:\PROD\KOZOS show.
const IconMacroValues kValues{"C:\\WINDOWS\\", "C:\\WINDOWS\\system32\\", "C:\\PROD", "APP",
                              "KOZOS"};

TEST(ShellExpandIconValue, QuotesMacrosAndTrailingBackslash) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"\"$(WinPath)\\NOTEPAD.EXE\"", "C:\\WINDOWS\\NOTEPAD.EXE"},
      {"\"$(WinPath)\"", "C:\\WINDOWS"},
      {"$(WinSysPath)\\CALC.EXE", "C:\\WINDOWS\\system32\\CALC.EXE"},
      {"$(WinSysPathSysFile)\\X.DLL", "C:\\WINDOWS\\system32\\X.DLL"},
      {"$(AppPath)\\ORDOVAN.EXE", "C:\\PROD\\APP\\ORDOVAN.EXE"},
      {"$(AppPath)", "C:\\PROD\\APP"},
      {"$(BasePath)\\DOC\\A.TXT", "C:\\PROD\\DOC\\A.TXT"},
      {"$(Shared)\\K.EXE", "C:\\PROD\\KOZOS\\K.EXE"},
      {"$(Shared)", "C:\\PROD\\KOZOS"},
      // the one character after a macro goes with it
      {"$(BasePath)X.EXE", "C:\\PROD\\.EXE"},
      {"$(WinPath)X.EXE", "C:\\WINDOWS\\.EXE"},
      // not macros of start-menu entries
      {"$(WinCommonFiles)\\X", "$(WinCommonFiles)\\X"},
      {"$(winpath)\\X", "$(winpath)\\X"},
      // quotes: one at each end at most
      {"\"abc", "abc"},
      {"abc\"", "abc"},
      {"\"\"abc\"\"", "\"abc\""},
      {"\"", ""},
      {"\"\"", ""},
      {"", ""},
      {"C:\\DIR\\\\", "C:\\DIR\\"},
      {"-p \"x y\"", "-p \"x y"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandIconValue(kValues, c.in), c.out) << c.in;
}

// Of the characters tried, colon, backslash, dot, tilde and both angle brackets make a name
// invalid, while a slash, accented letters and the empty name pass.
TEST(ShellIsValidGroupName, RefusesSixCharacters) {
  const struct {
    const char* name;
    bool valid;
  } cases[] = {
      {"Ordovan Termék", true}, {"", true},     {"A-B_(C)", true}, {"A:B", false}, {"A\\B", false},
      {"v1.0", false},          {"A~1", false}, {"<A", false},     {"A>", false},  {"A/B", true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidGroupName(c.name), c.valid) << c.name;
}

// Lines of a file; an error after `errorAfter` lines when set.
class Lines : public LineReader {
 public:
  // An errorAfter of -1 never fails. Otherwise it is the zero-based index of the read that returns
  // Error; with the default, every line is delivered and then End.
  explicit Lines(std::vector<std::string> lines, int errorAfter = -1)
      : lines_(std::move(lines)), errorAfter_(errorAfter) {}
  ReadResult ReadLine(std::string& line) override {
    // This is checked before the end test and does not move next_, so from that read on every call
    // returns Error, even past the last line.
    if (errorAfter_ >= 0 && next_ == static_cast<size_t>(errorAfter_)) return ReadResult::Error;
    if (next_ >= lines_.size()) return ReadResult::End;
    line = lines_[next_++];
    return ReadResult::Line;
  }

 private:
  std::vector<std::string> lines_;
  int errorAfter_;
  size_t next_ = 0;
};

// name|icon|title|args|link flag|link name
std::string Describe(const IconGroupEntry& e) {
  return e.GroupName + "|" + e.ShortcutName + "|" + e.Target + "|" + e.Arguments + "|" +
         (e.DesktopCopy ? "T" : "F") + "|" + e.DesktopCopyName;
}

// Runs ScanIconGroups over the given lines and collects one Describe string for each entry it
// passes on; ok, when given, receives its return value.
std::vector<std::string> Scan(const std::vector<std::string>& lines, bool desktop = true,
                              bool* ok = nullptr, int errorAfter = -1) {
  Lines reader(lines, errorAfter);
  std::vector<std::string> out;
  // The return value is what lets the read-error test tell a failed scan from one that simply
  // reached the end.
  const bool r = ScanIconGroups(reader, kValues, desktop,
                                [&out](const IconGroupEntry& e) { out.push_back(Describe(e)); });
  if (ok) *ok = r;
  return out;
}

using V = std::vector<std::string>;

// Each case lists the file's lines, the desktop flag and the entries expected in order. Together
// they show that an entry is passed on when the next IconN in sequence, a [GeneralIni] line or the
// end of the file arrives, which is why a lone [IconGroups] line still yields one empty entry.
TEST(ShellScanIconGroups, EntriesOfTheIconSection) {
  const struct {
    const char* name;
    V lines;
    bool desktop;
    V entries;
  } cases[] = {
      {"two entries, the second with an empty Link2",
       {"[IconGroups]", "Name=\"Termek\"", "Icon1=\"Indito\"", "Title1=\"ORDOVAN.EXE\"",
        "Icon2=\"Kezikonyv\"", "Title2=\"DOC\\KEZI.PDF\"", "Link2="},
       true,
       {"Termek|Indito|ORDOVAN.EXE||F|", "Termek|Kezikonyv|DOC\\KEZI.PDF||T|"}},
      {"a Link value names the desktop copy; its quote is optional",
       {"[IconGroups]", "Name=\"G\"", "Icon1=\"A\"", "Title1=\"A.EXE\"", "Link1=\"Asztal\"",
        "Icon2=\"B\"", "Title2=\"B.EXE\"", "Link2=Masik"},
       true,
       {"G|A|A.EXE||T|Asztal", "G|B|B.EXE||T|Masik"}},
      {"Link keys are ignored without desktop copies",
       {"[IconGroups]", "Name=\"G\"", "Icon1=\"A\"", "Title1=\"A.EXE\"", "Link1=\"Asztal\""},
       false,
       {"G|A|A.EXE||F|"}},
      {"arguments and macros",
       {"[IconGroups]", "Name=\"G\"", "Icon1=\"A\"", "Title1=\"$(AppPath)\\A.EXE\"",
        "Argument1=\"-x $(WinPath)\\W.INI\""},
       true,
       {"G|A|C:\\PROD\\APP\\A.EXE|-x C:\\WINDOWS\\W.INI|F|"}},
      {"a gap in the numbering ends the entries",
       {"[IconGroups]", "Name=\"G\"", "Icon1=\"A\"", "Title1=\"A.EXE\"", "Icon3=\"C\"",
        "Title3=\"C.EXE\"", "Icon4=\"D\""},
       true,
       {"G|A|A.EXE||F|"}},
      {"Name after Icon1 still names entry 1",
       {"[IconGroups]", "Icon1=\"A\"", "Name=\"G\"", "Title1=\"A.EXE\"", "Icon2=\"B\"",
        "Title2=\"B.EXE\""},
       true,
       {"G|A|A.EXE||F|", "G|B|B.EXE||F|"}},
      {"keys of entry 2 before its Icon2 line are ignored",
       {"[IconGroups]", "Name=\"G\"", "Icon1=\"A\"", "Title2=\"B.EXE\"", "Argument2=\"-b\"",
        "Title1=\"A.EXE\"", "Icon2=\"B\""},
       true,
       {"G|A|A.EXE||F|", "G|B|||F|"}},
      {"other letter case and unquoted values are no keys",
       {"[IconGroups]", "Name=\"G\"", "Icon1=\"A\"", "Title1=\"A.EXE\"", "icon2=\"B\"",
        "TITLE1=\"X.EXE\"", "name=\"H\"", "Argument1=-x", "Title1=Y.EXE"},
       true,
       {"G|A|A.EXE||F|"}},
      {"blank and other bracketed lines change nothing; lines are trimmed",
       {"[IconGroups]", "", "   ", "[Egyeb]", "  Name=\"G\"  ", "Icon1=\"A\"", "[Masik]",
        "\tTitle1=\"T\"", "Title1=\"A.EXE\"   "},
       true,
       {"G|A|A.EXE||F|"}},
      {"a key inside a line is found but gives a shifted value",
       {"[IconGroups]", "Name=\"G\"", "Icon1=\"A\"", "X Title1=\"A.EXE\""},
       true,
       {"G|A|1=\"A.EXE||F|"}},
      {"lines outside the icon section are ignored",
       {"Icon1=\"X\"", "Name=\"Y\"", "[IconGroups]", "Name=\"G\"", "Icon1=\"A\"",
        "Title1=\"A.EXE\""},
       true,
       {"G|A|A.EXE||F|"}},
      {"[GeneralIni] completes the last entry and closes the section",
       {"[IconGroups]", "Name=\"G\"", "Icon1=\"A\"", "Title1=\"A.EXE\"", "Icon2=\"B\"",
        "Title2=\"B.EXE\"", "[GeneralIni]", "Icon3=\"C\"", "Title3=\"C.EXE\"", "[GeneralIni]"},
       true,
       {"G|A|A.EXE||F|", "G|B|B.EXE||F|"}},
      {"a new icon section drops the pending entry but keeps its arguments",
       {"[IconGroups]", "Name=\"G\"", "Icon1=\"A\"", "Title1=\"A.EXE\"", "Icon2=\"B\"",
        "Title2=\"B.EXE\"", "Argument2=\"-b\"", "[IconGroups]", "Name=\"H\"", "Icon1=\"C\"",
        "Title1=\"C.EXE\""},
       true,
       {"G|A|A.EXE||F|", "H|C|C.EXE|-b|F|"}},
      {"an empty icon section still passes one empty entry",
       {"[IconGroups]"},
       true,
       {"||||F|"}},
      {"no icon section, no entries", {"Name=\"G\"", "Icon1=\"A\"", "[GeneralIni]"}, true, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Scan(c.lines, c.desktop), c.entries) << c.name;
}

TEST(ShellScanIconGroups, ValuesAreCutAt1024Characters) {
  const std::string longTitle(1500, 'T');
  // The value is a quote, 1500 characters and a quote; the cut keeps the first 1024, the opening
  // quote and 1023 T, so no closing quote is left to drop.
  const V got = Scan({"[IconGroups]", "Name=\"G\"", "Icon1=\"A\"", "Title1=\"" + longTitle + "\""});
  ASSERT_EQ(got.size(), 1u);
  // the opening quote is one of the 1024
  EXPECT_EQ(got[0], "G|A|" + std::string(1023, 'T') + "||F|");
}

TEST(ShellScanIconGroups, AReadErrorStopsWithoutTheEndOfFileEntry) {
  bool ok = true;
  // With errorAfter 5 the reader delivers the five lines up to Icon2 and fails on the sixth read.
  // Icon2 already passed entry 1 on, and entry 2 is lost because only the end of the file would
  // have passed it.
  const V got = Scan({"[IconGroups]", "Name=\"G\"", "Icon1=\"A\"", "Title1=\"A.EXE\"",
                      "Icon2=\"B\"", "Title2=\"B.EXE\""},
                     true, &ok, 5);
  EXPECT_FALSE(ok);
  EXPECT_EQ(got, V{"G|A|A.EXE||F|"});
}

}  // namespace
}  // namespace ordovan
