// The machine description and the dry run: the real component pass on a
// described machine, one step per line of INSTALL.LST.
#include <gtest/gtest.h>

#include "lint/DryRun.h"
#include "lint/Machine.h"
#include "tests/lint/LintFixture.h"

namespace ordovan::lint {
namespace {

using testing::CleanProduct;
using testing::TempFolder;

// The expectations show several parsing rules. CR LF line ends and '#' comment lines are accepted,
// and blanks around '=' are trimmed. The windows folder loses its trailing backslash. A file line
// is a path followed by '|'-separated properties.
TEST(MachineDescription, ReadsEveryKey) {
  std::vector<MachineError> errors;
  const MachineDescription d = ParseMachineDescription(
      "# a Windows 98 machine\r\n"
      "os = 2\r\n"
      "windows = C:\\WIN98\\\r\n"
      "system = C:\\WIN98\\SYSTEM\r\n"
      "common-files = D:\\Common\r\n"
      "program = D:\\Apps\\Demo\\APP\r\n"
      "verbose = no\r\n"
      "restarted = yes\r\n"
      "file = C:\\WIN98\\SYSTEM\\X.DLL | version 1.2.3.4 | size 100 | in-use | read-only\r\n"
      "file = C:\\WIN98\\Y.TXT | hidden\r\n",
      errors);
  EXPECT_TRUE(errors.empty());
  // The OS code is kept as text, not as a number.
  EXPECT_EQ(d.OsCode, "2");
  EXPECT_EQ(d.WindowsFolder, "C:\\WIN98");
  EXPECT_EQ(d.SystemFolder, "C:\\WIN98\\SYSTEM");
  EXPECT_EQ(d.CommonFilesFolder, "D:\\Common");
  EXPECT_EQ(d.ProgramFolder, "D:\\Apps\\Demo\\APP");
  EXPECT_FALSE(d.Verbose);
  EXPECT_TRUE(d.Restarted);
  ASSERT_EQ(d.Files.size(), 2u);
  EXPECT_EQ(d.Files[0].Path, "C:\\WIN98\\SYSTEM\\X.DLL");
  EXPECT_EQ(d.Files[0].Version, "1.2.3.4");
  EXPECT_EQ(d.Files[0].Size, 100);
  EXPECT_TRUE(d.Files[0].InUse && d.Files[0].ReadOnly && !d.Files[0].Hidden);
  // A file line without "version" leaves `Version` unset, and properties that are not named stay
  // false.
  EXPECT_TRUE(d.Files[1].Hidden && !d.Files[1].Version);
}

TEST(MachineDescription, NamesEachBadLine) {
  const struct {
    const char* line;
    const char* part;
  } cases[] = {{"os = 7", "os"},
               {"os = A", "os"},
               {"program = APP", "full folder"},
               {"verbose = maybe", "yes or no"},
               {"file = X.DLL", "full Windows path"},
               {"file = C:\\X.DLL | version 1.2.3", "version"},
               {"file = C:\\X.DLL | version 1.2.3.70000", "version"},
               {"file = C:\\X.DLL | size -1", "size"},
               {"file = C:\\X.DLL | locked", "unknown file property"},
               {"colour = red", "unknown key"},
               {"just words", "key = value"}};
  for (const auto& c : cases) {
    std::vector<MachineError> errors;
    // A three-part version and a version with a part of 70000 are both rejected with a message
    // naming "version".
    ParseMachineDescription(std::string("os = 6\n") + c.line + "\n", errors);
    ASSERT_EQ(errors.size(), 1u) << c.line;
    EXPECT_EQ(errors[0].Line, 2) << c.line;
    EXPECT_NE(errors[0].Message.find(c.part), std::string::npos) << c.line << ": " << errors[0].Message;
  }
}

// One product line on a described machine.
struct DryCase {
  const char* name;
  std::string line;         // of INSTALL.LST
  std::string machine;      // description
  std::string action;       // of the step
  std::string note;         // a part of some note ("" none expected)
};

// `sys` is the system folder that the default description gives `$(WinSysPath)`, as the expected
// note "C:\WINDOWS\system32\COM.DLL" shows.
TEST(DryRun, EachMachineStateGivesItsAction) {
  const std::string sys = "C:\\WINDOWS\\system32\\";
  const DryCase cases[] = {
      {"missing file", "CORE.DLL,$(WinSysPath),,,,2.0.0.0,A,core.dll", "", "copy",
       "installed: missing; required: 2.0.0.0"},
      {"older file", "CORE.DLL,$(WinSysPath),,,,2.0.0.0,A,core.dll",
       "file = " + sys + "CORE.DLL | version 1.9.0.0 | size 10", "copy", "installed: version 1.9.0.0"},
      {"same version", "CORE.DLL,$(WinSysPath),,,,2.0.0.0,A,core.dll",
       "file = " + sys + "CORE.DLL | version 2.0.0.0", "up to date", ""},
      {"newer version", "CORE.DLL,$(WinSysPath),,,,2.0.0.0,A,core.dll",
       "file = " + sys + "CORE.DLL | version 3.0.0.0", "up to date", ""},
      {"older file in use on XP", "CORE.DLL,$(WinSysPath),,,,2.0.0.0,A,core.dll",
       "file = " + sys + "CORE.DLL | version 1.0.0.0 | in-use", "replace at restart", ""},
      {"older file in use on Windows 98", "CORE.DLL,$(WinSysPath),,,,2.0.0.0,A,core.dll",
       "os = 2\nfile = " + sys + "CORE.DLL | version 1.0.0.0 | in-use", "replace at restart", ""},
      {"in use after the restart", "CORE.DLL,$(WinSysPath),,,,2.0.0.0,A,core.dll",
       "verbose = no\nrestarted = yes\nfile = " + sys + "CORE.DLL | version 1.0.0.0 | in-use",
       "stays old (restart already made)", ""},
      {"hidden file counts as missing", "CORE.DLL,$(WinSysPath),,,,2.0.0.0,A,core.dll",
       "file = " + sys + "CORE.DLL | version 2.0.0.0 | hidden", "copy", "installed: missing"},
      {"COM server", "COM.DLL,$(WinSysPath),$(DLLSelfRegister),,,1.0.0.0,A,com.dll", "",
       "copy + register", "register: DLLSelfRegister C:\\WINDOWS\\system32\\COM.DLL"},
      {"other system", "OLD.DLL,$(WinSysPath),,,,1.0.0.0,2,core.dll", "", "skip other system",
       "system field \"2\""},
      {"unknown macro", "X.DLL,$(winpath),,,,1.0.0.0,A,core.dll", "", "unreplaced macro",
       "message box: Nem értelmezhető a >$(winpath)\\<. Nincs ellenőrzés!"},
      {"unversioned file of another length", "README.TXT,$(WinPath),,,5,,A,readme.txt",
       "file = C:\\WINDOWS\\README.TXT | size 3", "overwrite quietly (no version resource, other length)", ""},
      {"stored copy missing, file up to date", "CORE.DLL,$(WinSysPath),,,,2.0.0.0,A,gone.dll",
       "file = " + sys + "CORE.DLL | version 2.0.0.0", "up to date", "error list: gone.dll  \tNem található!"},
      {"bitmap in a quick run", "LOGO.BMP,$(WinPath),,,,,A,readme.txt", "verbose = no",
       "skip bitmap (quick run)", ""},
  };
  // Each case gets its own folder: the clean product with INSTALL.LST replaced by a comment line
  // and the case's line.
  for (const DryCase& c : cases) {
    TempFolder dir;
    auto files = CleanProduct();
    files["INSTALL/INSTALL.LST"] = "; one line\r\n" + c.line + "\r\n";
    dir.Lay(files);
    std::vector<MachineError> errors;
    // An empty description must parse without errors into the defaults. The missing-file cases
    // rely on it describing no files.
    const MachineDescription d = ParseMachineDescription(c.machine, errors);
    ASSERT_TRUE(errors.empty()) << c.name;
    const DryRunResult r = DryRun(ProductFolder(dir.Path()), d);
    ASSERT_EQ(r.Steps.size(), 1u) << c.name;
    const DryRunStep& s = r.Steps[0];
    EXPECT_EQ(s.Line, 2) << c.name;
    EXPECT_EQ(s.Action, c.action) << c.name;
    if (!c.note.empty()) {
      bool found = false;
      std::string all;
      // The comma operator tests each note and also collects all of them, so a failure shows every
      // note of the step.
      for (const std::string& n : s.Notes) found = found || n.find(c.note) != std::string::npos, all += n + "\n";
      EXPECT_TRUE(found) << c.name << ": no note with \"" << c.note << "\" in\n" << all;
    }
  }
}

TEST(DryRun, LinesShareTheMachineAndTheRealDiskStaysAlone) {
  TempFolder dir;
  auto files = CleanProduct();
  // The second line finds what the first one copied.
  files["INSTALL/INSTALL.LST"] =
      "CORE.DLL,$(WinSysPath),,,,2.0.0.0,A,core.dll\r\n"
      "CORE.DLL,$(WinSysPath),,,,2.0.0.0,A,core.dll\r\n";
  dir.Lay(files);
  // The list's write time is taken before the run to show afterwards that the dry run never
  // rewrote it.
  const auto before = std::filesystem::last_write_time(dir.Path() / "INSTALL/INSTALL.LST");
  const DryRunResult r = DryRun(ProductFolder(dir.Path()), MachineDescription{});
  ASSERT_EQ(r.Steps.size(), 2u);
  EXPECT_EQ(r.Steps[0].Action, "copy");
  EXPECT_EQ(r.Steps[1].Action, "up to date");
  EXPECT_EQ(r.ExitCode, 1);
  // No file on the default machine is in use, so no line asks for a restart.
  EXPECT_FALSE(r.RestartNeeded);
  // Nothing was written into the real folder.
  int count = 0;
  // Counts only regular files. This must equal the number laid out, so the copy in the first step
  // never created a file under the product folder.
  for (auto it = std::filesystem::recursive_directory_iterator(dir.Path());
       it != std::filesystem::recursive_directory_iterator(); ++it)
    count += it->is_regular_file() ? 1 : 0;
  EXPECT_EQ(count, static_cast<int>(files.size()));
  EXPECT_EQ(std::filesystem::last_write_time(dir.Path() / "INSTALL/INSTALL.LST"), before);
}

// Without INSTALL.LST the dry run reports that there is no list and produces no steps, instead of
// failing.
TEST(DryRun, NoListNoSteps) {
  TempFolder dir;
  auto files = CleanProduct();
  files.erase("INSTALL/INSTALL.LST");
  dir.Lay(files);
  const DryRunResult r = DryRun(ProductFolder(dir.Path()), MachineDescription{});
  EXPECT_FALSE(r.HasList);
  EXPECT_TRUE(r.Steps.empty());
}

}  // namespace
}  // namespace ordovan::lint
