// The checks: a clean product gives no finding; each bad folder of the
// table (the clean one with one change) gives the finding expected.
#include <gtest/gtest.h>

#include <optional>

#include "lint/Lint.h"
#include "lint/Report.h"
#include "tests/lint/LintFixture.h"

namespace ordovan::lint {
namespace {

using testing::CleanProduct;
using testing::MakeVersionedPe;
using testing::TempFolder;

// Used both as the key into the file map and as the expected `Finding.File`, so findings name
// files by the same forward-slash path relative to the product folder.
constexpr const char* kList = "INSTALL/INSTALL.LST";
constexpr const char* kTelep = "INSTALL/TELEP.DEF";
constexpr const char* kListHead =
    "CORE.DLL,$(WinSysPath),,,,2.0.0.0,A,core.dll\r\n";  // line 1 of the lists below

// Builds the clean product in a fresh temporary folder, then applies the changes and lints it with
// a default machine description. Overrides are applied before removals, so a path that is both
// overridden and removed ends up absent. The folder is deleted when `dir` goes out of scope, after
// the findings have been returned by value.
std::vector<Finding> LintOf(const std::map<std::string, std::string>& files,
                            const std::vector<std::string>& remove = {}) {
  TempFolder dir;
  auto all = CleanProduct();
  // Replaces a clean file, or adds a new one such as an extra stored copy or a subfolder.
  for (const auto& [k, v] : files) all[k] = v;
  for (const std::string& r : remove) all.erase(r);
  dir.Lay(all);
  // The findings refer to files by relative path, so nothing returned depends on the temporary
  // folder still existing.
  return LintProgramFolder(ProductFolder(dir.Path()), MachineDescription{});
}

// Used only in failure messages: one "file:line code message" line per finding, so a failing case
// shows everything the lint said.
std::string Dump(const std::vector<Finding>& fs) {
  std::string s;
  for (const Finding& f : fs) s += f.File + ":" + std::to_string(f.Line) + " " + f.Code + " " + f.Message + "\n";
  return s;
}

// This is the baseline for the whole table. Each bad folder changes one thing in this product, so
// an empty result here is what ties each expected finding to that one change.
TEST(LintChecks, TheCleanProductHasNoFinding) {
  const auto fs = LintOf({});
  EXPECT_TRUE(fs.empty()) << Dump(fs);
}

// One row of the table. `line` is 0 where the whole file is missing, and 1 or more for a finding
// on a line of `file`.
struct BadFolder {
  const char* name;
  std::map<std::string, std::string> files;  // replaces the clean product's
  // Relative paths deleted from the product after `files` has been applied.
  std::vector<std::string> remove;
  std::string file;
  int line;
  Severity level;
  std::string code;
  std::string text;  // a part of the message
};

// A case passes if at least one finding matches file, line, level, code and message part. Other
// findings are tolerated, unlike in the clean test, so a change that triggers extra checks still
// passes.
TEST(LintChecks, EachBadFolderGivesItsFinding) {
  // The clean central line without its CR LF, split on ';'. Fields 1 to 9 are empty and field 10
  // is "Demo". Field 11 is empty, field 12 is "DEMOTERM", fields 13 to 19 are empty, field 20 is
  // "DEMOAPP", field 21 is "DEMOSHARED" and field 22 is "/start". These are the field numbers the
  // line-end and field cases below name.
  const std::string central20 = ";;;;;;;;;Demo;;DEMOTERM;;;;;;;;DEMOAPP;DEMOSHARED;/start";
  // Written into field 13, these 2100 characters push the fields after it past the window that the
  // central.window check models. The expected finding therefore names field 20, not the long field
  // itself.
  const std::string longField(2100, 'x');
  const BadFolder cases[] = {
      // KOZPONT.DEF
      {"no KOZPONT.DEF", {}, {"KOZPONT.DEF"}, "KOZPONT.DEF", 0, Severity::Error, "central.missing",
       "Nem található a KOZPONT.DEF állomány!"},
      {"field 12 empty", {{"KOZPONT.DEF", ";;;;;;;;;Demo;;;;;;;;;;DEMOAPP;DEMOSHARED;/start\r\n"}}, {},
       "KOZPONT.DEF", 1, Severity::Error, "central.damaged", "field 12"},
      {"eleven fields only", {{"KOZPONT.DEF", ";;;;;;;;;Demo;\r\n"}}, {}, "KOZPONT.DEF", 1,
       Severity::Error, "central.damaged", "exit status 201"},
      {"field 20 leaves its folder",
       {{"KOZPONT.DEF", ";;;;;;;;;Demo;;DEMOTERM;;;;;;;;..\\..\\Windows;DEMOSHARED;/start\r\n"}}, {},
       "KOZPONT.DEF", 1, Severity::Error, "central.damaged", "field 20"},
      {"field 10 empty", {{"KOZPONT.DEF", ";;;;;;;;;;;DEMOTERM;;;;;;;;DEMOAPP;DEMOSHARED;/start\r\n"}},
       {}, "KOZPONT.DEF", 1, Severity::Warning, "central.no-uninstall", "field 10"},
      {"no final line end", {{"KOZPONT.DEF", central20}}, {}, "KOZPONT.DEF", 1, Severity::Error,
       "central.line-end", "field 22 reads \"/sta\" instead of \"/start\""},
      {"LF line end only", {{"KOZPONT.DEF", central20 + "\n"}}, {}, "KOZPONT.DEF", 1,
       Severity::Error, "central.line-end", "reads \"/star\""},
      {"no line end, unread last field",
       {{"KOZPONT.DEF", central20 + ";;extra"}}, {}, "KOZPONT.DEF", 1, Severity::Warning,
       "central.line-end", "field 24 reads \"ext\" instead of \"extra\""},
      {"field beyond the window",
       {{"KOZPONT.DEF", ";;;;;;;;;Demo;;DEMOTERM;" + longField + ";;;;;;;DEMOAPP;DEMOSHARED;/start\r\n"}},
       {}, "KOZPONT.DEF", 1, Severity::Error, "central.window", "field 20"},
      {"INSTALL copy differs",
       {{"INSTALL/KOZPONT.DEF", ";;;;;;;;;Demo;;DEMOTERM;;;;;;;;OTHER;DEMOSHARED;/start\r\n"}}, {},
       "INSTALL/KOZPONT.DEF", 1, Severity::Warning, "central.install-copy", "field 20"},
      // INSTALL.LST
      {"no INSTALL.LST", {}, {kList}, kList, 0, Severity::Error, "list.missing", "missing"},
      {"misspelt macro", {{kList, std::string(kListHead) + "X.DLL,$(winpath),,,,,A,core.dll\r\n"}},
       {}, kList, 2, Severity::Error, "list.macro",
       "\"Nem értelmezhető a >$(winpath)\\<. Nincs ellenőrzés!\""},
      {"DllSelfRegister", {{kList, "COM.DLL,$(AppPath)\\DEMOAPP\\,$(DllSelfRegister),,,1.0.0.0,A,com.dll\r\n"}},
       {}, kList, 1, Severity::Error, "list.register", "did you mean \"$(DLLSelfRegister)\""},
      {"blank in registration", {{kList, "COM.DLL,$(WinPath),$(TLB Register),,,1.0.0.0,A,com.dll\r\n"}},
       {}, kList, 1, Severity::Error, "list.register", "\"$(TLBRegister)\""},
      {"unknown registration", {{kList, "COM.DLL,$(WinPath),regsvr,,,1.0.0.0,A,com.dll\r\n"}}, {},
       kList, 1, Severity::Warning, "list.register", "no registration kind"},
      {"OS with a blank", {{kList, "CORE.DLL,$(WinSysPath),,,,2.0.0.0, A,core.dll\r\n"}}, {}, kList,
       1, Severity::Error, "list.os", "write \"A\""},
      {"OS lower case", {{kList, "CORE.DLL,$(WinSysPath),,,,2.0.0.0,a,core.dll\r\n"}}, {}, kList, 1,
       Severity::Error, "list.os", "matches no system"},
      {"OS 7", {{kList, "CORE.DLL,$(WinSysPath),,,,2.0.0.0,7,core.dll\r\n"}}, {}, kList, 1,
       Severity::Error, "list.os", "matches no system"},
      {"OS empty", {{kList, "CORE.DLL,$(WinSysPath),,,,2.0.0.0,,core.dll\r\n"}}, {}, kList, 1,
       Severity::Error, "list.os", "matches no system"},
      {"stored copy missing", {{kList, "CORE.DLL,$(WinSysPath),,,,2.0.0.0,A,gone.dll\r\n"}}, {},
       kList, 1, Severity::Error, "list.stored", "gone.dll  Nem található!"},
      {"stored copy a folder", {{kList, "CORE.DLL,$(WinSysPath),,,,2.0.0.0,A,sub\r\n"}, {"INSTALL/sub/x", ""}},
       {}, kList, 1, Severity::Error, "list.stored", "is a folder"},
      {"stored name empty", {{kList, "CORE.DLL,$(WinSysPath),,,,2.0.0.0,A,\r\n"}}, {}, kList, 1,
       Severity::Error, "list.stored", "missing"},
      {"version with two parts", {{kList, "CORE.DLL,$(WinSysPath),,,,5.1,A,core.dll\r\n"}}, {},
       kList, 1, Severity::Warning, "list.version", "read as 5.0.0.1"},
      {"version with five parts", {{kList, "CORE.DLL,$(WinSysPath),,,,1.2.3.4.6,A,core.dll\r\n"}},
       {}, kList, 1, Severity::Warning, "list.version", "read as 1.2.3.5"},
      {"version overflows", {{kList, "CORE.DLL,$(WinSysPath),,,,1.2.3.99999999999,A,core.dll\r\n"}},
       {}, kList, 1, Severity::Error, "list.version", "never updated"},
      {"version part unreachable", {{kList, "CORE.DLL,$(WinSysPath),,,,1.0.0.70000,A,core.dll\r\n"}},
       {}, kList, 1, Severity::Error, "list.version", "replaced on every run"},
      {"stored copy older", {{kList, "CORE.DLL,$(WinSysPath),,,,2.0.0.1,A,core.dll\r\n"}}, {}, kList,
       1, Severity::Error, "list.stored-version", "has version 2.0.0.0, older than the required 2.0.0.1"},
      {"stored copy unversioned", {{kList, "README.TXT,$(WinPath),,,5,1.0.0.0,A,readme.txt\r\n"}},
       {}, kList, 1, Severity::Warning, "list.stored-version", "no version resource"},
      {"size differs", {{kList, "README.TXT,$(WinPath),,,6,,A,readme.txt\r\n"}}, {}, kList, 1,
       Severity::Warning, "list.size", "says 6 bytes, the stored copy \"readme.txt\" has 5"},
      {"size overflows", {{kList, "README.TXT,$(WinPath),,,99999999999,,A,readme.txt\r\n"}}, {},
       kList, 1, Severity::Error, "list.size", "too large"},
      {"same target twice",
       {{kList, std::string(kListHead) + "CORE.DLL,$(WinSysPathSysFile),,,,1.0.0.0,6,core.dll\r\n"}},
       {}, kList, 2, Severity::Warning, "list.duplicate", "as line 1 on WINXP"},
      // Packager layouts
      {"byte order mark before a component", {{kList, "\xEF\xBB\xBF" + std::string(kListHead)}}, {},
       kList, 1, Severity::Error, "list.encoding", "save as Windows-1250"},
      {"byte order mark before a comment", {{kList, "\xEF\xBB\xBF; parts\r\n" + std::string(kListHead)}},
       {}, kList, 1, Severity::Error, "list.encoding", "a comment line that then names a component"},
      {"list saved as UTF-8", {{kList, std::string(kListHead) + "\xC3\x81RV.DLL,$(WinPath),,,,,A,\xC3\xA1rv.dll\r\n"},
                               {"INSTALL/\xC3\xA1rv.dll", "x"}},
       {}, kList, 2, Severity::Error, "list.encoding", "is UTF-8 text, not Windows-1250"},
      {"trailing blank in the stored name", {{kList, "CORE.DLL,$(WinSysPath),,,,2.0.0.0,A,core.dll \r\n"}},
       {}, kList, 1, Severity::Warning, "list.stored-name", "\"core.dll\\x20\" ends in a blank"},
      {"trailing dot in the stored name", {{kList, "CORE.DLL,$(WinSysPath),,,,2.0.0.0,A,core.dll.\r\n"}},
       {}, kList, 1, Severity::Warning, "list.stored-name", "finds \"core.dll\""},
      {"blank-only line", {{kList, std::string(kListHead) + "   \r\n"}}, {}, kList, 2, Severity::Error,
       "list.blank-line", "only \"\\x20\\x20\\x20\""},
      {"Ctrl-Z at the end", {{kList, std::string(kListHead) + "\x1A"}}, {}, kList, 2, Severity::Error,
       "list.blank-line", "\"\\x1A\""},
      {"control characters in a name", {{kList, "CO\x07RE.DLL,$(WinSysPath),,,,2.0.0.0,A,co\x1Bre.dll\r\n"}},
       {}, kList, 1, Severity::Error, "list.stored", "\"INSTALL\\co\\x1Bre.dll\" is missing"},
      // TELEP.DEF
      {"no TELEP.DEF", {}, {kTelep}, kTelep, 0, Severity::Warning, "telep.missing", "no start-menu"},
      {"numbering gap",
       {{kTelep, "[IconGroups]\r\nName=\"D\"\r\nIcon1=\"T\"\r\nTitle1=\"DEMOTERM.EXE\"\r\nIcon3=\"R\"\r\nTitle3=\"DEMOTERM.EXE\"\r\n"}},
       {}, kTelep, 5, Severity::Warning, "telep.gap", "expects Icon2"},
      {"key of another entry",
       {{kTelep, "[IconGroups]\r\nName=\"D\"\r\nIcon1=\"T\"\r\nTitle2=\"DEMOTERM.EXE\"\r\n"}}, {},
       kTelep, 4, Severity::Warning, "telep.number", "Title2"},
      {"key in wrong case",
       {{kTelep, "[IconGroups]\r\nName=\"D\"\r\nIcon1=\"T\"\r\nTitle1=\"DEMOTERM.EXE\"\r\nICON2=\"R\"\r\n"}},
       {}, kTelep, 5, Severity::Warning, "telep.key-case", "case-sensitive"},
      {"key not at line start",
       {{kTelep, "[IconGroups]\r\nName=\"D\"\r\nIcon1=\"T\"\r\nx Title1=\"DEMOTERM.EXE\"\r\n"}}, {},
       kTelep, 4, Severity::Warning, "telep.key-position", "Title1"},
      {"value without quote",
       {{kTelep, "[IconGroups]\r\nName=\"D\"\r\nIcon1=\"T\"\r\nTitle1=DEMOTERM.EXE\r\n"}}, {}, kTelep,
       4, Severity::Warning, "telep.quote", "double quote"},
      {"bad group name",
       {{kTelep, "[IconGroups]\r\nName=\"Demo 1.0\"\r\nIcon1=\"T\"\r\nTitle1=\"DEMOTERM.EXE\"\r\n"}}, {},
       kTelep, 2, Severity::Warning, "telep.group-name", "\"Demo 1.0\""},
      {"no title",
       {{kTelep, "[IconGroups]\r\nName=\"D\"\r\nIcon1=\"T\"\r\nTitle1=\"DEMOTERM.EXE\"\r\nIcon2=\"R\"\r\n"}},
       {}, kTelep, 5, Severity::Warning, "telep.no-title", "entry 2 \"R\""},
      {"entry lost to a second [IconGroups]",
       {{kTelep, "[IconGroups]\r\nName=\"D\"\r\nIcon1=\"T\"\r\nTitle1=\"DEMOTERM.EXE\"\r\n[IconGroups]\r\nName=\"E\"\r\nIcon1=\"U\"\r\nTitle1=\"DEMOTERM.EXE\"\r\n"}},
       {}, kTelep, 3, Severity::Warning, "telep.lost-entry", "[IconGroups] line 5"},
      {"target missing",
       {{kTelep, "[IconGroups]\r\nName=\"D\"\r\nIcon1=\"T\"\r\nTitle1=\"NOSUCH.EXE\"\r\n"}}, {}, kTelep,
       3, Severity::Warning, "telep.target", "C:\\PROD\\APP\\NOSUCH.EXE"},
      {"target through a macro",
       {{kTelep, "[IconGroups]\r\nName=\"D\"\r\nIcon1=\"T\"\r\nTitle1=\"$(WinPath)\\NOTEPAD.EXE\"\r\n"}},
       {}, kTelep, 3, Severity::Warning, "telep.target", "C:\\PROD\\APP\\C:\\WINDOWS\\NOTEPAD.EXE"},
  };
  // Each case lays its own temporary folder through `LintOf`, so no case sees files left by
  // another.
  for (const BadFolder& c : cases) {
    const auto fs = LintOf(c.files, c.remove);
    // `found` is OR-ed over all findings, so the order in which the checks report does not matter.
    bool found = false;
    for (const Finding& f : fs)
      found = found || (f.File == c.file && f.Line == c.line && f.Level == c.level &&
                        f.Code == c.code && f.Message.find(c.text) != std::string::npos);
    // On failure this prints the case name and the expectation, then every finding actually
    // produced.
    EXPECT_TRUE(found) << c.name << ": expected " << c.file << ":" << c.line << " " << c.code
                       << " \"" << c.text << "\", got\n"
                       << Dump(fs);
  }
}

TEST(LintChecks, ALastEntryBeforeGeneralIniIsNotReported) {
  // The program's reader completes the pending entry at [GeneralIni].
  const auto fs = LintOf({{kTelep,
                           "[IconGroups]\r\nName=\"D\"\r\nIcon1=\"T\"\r\nTitle1=\"DEMOTERM.EXE\"\r\n"
                           "[GeneralIni]\r\nx=1\r\n"}});
  EXPECT_TRUE(fs.empty()) << Dump(fs);
}

// Names compare without regard to case in code page 1250, as Windows
// compares them: the list's ÁRVÍZTŰRŐ.DLL is the disk's árvíztűrő.dll.
TEST(LintChecks, AccentedNamesMatchWhateverTheirCase) {
  // Starts from the clean list and adds one accented component whose list name and stored name are
  // both upper case. The file on disk below is lower case.
  const std::string list = CleanProduct()[kList] +
                           sim::Cp1250("ÁRVÍZTŰRŐ.DLL,$(WinSysPath),,,,2.0.0.0,A,ÁRVÍZTŰRŐ.DLL\r\n");
  const auto fs = LintOf({{kList, list}, {"INSTALL/árvíztűrő.dll", MakeVersionedPe(2, 0, 0, 0)}});
  EXPECT_TRUE(fs.empty()) << Dump(fs);
  // A different letter is still another name.
  const auto other = LintOf({{kList, list}, {"INSTALL/árvíztürő.dll", MakeVersionedPe(2, 0, 0, 0)}});
  // Exactly one finding is expected. "ü" is not a case variant of "Ű", so the stored copy is
  // missing, and the extra file on disk is not reported by any check.
  ASSERT_EQ(other.size(), 1u) << Dump(other);
  EXPECT_EQ(other[0].Code, "list.stored");
}

// Nothing raw reaches the terminal: every control character of a finding
// shows as \xNN, whatever check wrote it.
TEST(LintChecks, TheTextReportShowsNoControlCharacter) {
  // `FormatText` needs a report, so the findings are wrapped with a folder name.
  Report r;
  r.Folder = "dir";
  // The list line carries BEL in the target name, ESC inside the macro and two Ctrl-Z bytes in the
  // stored name. Several different checks therefore write control characters into their messages.
  r.Findings = LintOf({{kList, "X\x07.DLL,$(Win\x1BPath),,,,1.0.0.0,A,\x1A\x1A.dll\r\n"}});
  ASSERT_FALSE(r.Findings.empty());
  const std::string text = FormatText(r, false);
  // Bytes from 0x80 up pass this check, since only values below 0x20 other than '\n' are rejected.
  for (char c : text) EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << static_cast<int>(c);
  // ESC must appear as the four characters \x1B. This shows the byte is escaped, not merely
  // dropped.
  EXPECT_NE(text.find("\\x1B"), std::string::npos) << text;
}

// The disk keeps "core.dll" while the list names it "CORE.DLL", so a clean result shows the lookup
// ignores letter case.
TEST(LintChecks, StoredCopiesAreFoundWhateverTheLetterCase) {
  std::string list = CleanProduct()[kList];
  // Each pass searches from the start again. The loop still ends because "CORE.DLL" never contains
  // "core.dll". The stored names of both the CORE.DLL and OLD.DLL lines are replaced.
  for (size_t p; (p = list.find("core.dll")) != std::string::npos;) list.replace(p, 8, "CORE.DLL");
  const auto fs = LintOf({{kList, list}});
  EXPECT_TRUE(fs.empty()) << Dump(fs);
}

// The table encodes these rules. No findings gives 0 either way. Warnings only give 0, or 1 when
// strict. Any error gives 2 whether strict or not.
TEST(LintChecks, ExitStatus) {
  // The aggregate order is file, line, severity, code, message, the same order the JSON test uses.
  const Finding w{"F", 1, Severity::Warning, "x", "w"}, e{"F", 1, Severity::Error, "x", "e"};
  const struct {
    std::vector<Finding> fs;
    bool strict;
    int status;
  } cases[] = {{{}, false, 0}, {{}, true, 0}, {{w}, false, 0},
               {{w}, true, 1}, {{w, e}, false, 2}, {{e}, true, 2}};
  for (const auto& c : cases) EXPECT_EQ(ExitStatus(c.fs, c.strict), c.status);
}

// A quote, a backslash and a tab in one message must all come out as JSON escapes. The line must
// be a bare number, the severity lower-case text, and the error count 1.
TEST(LintChecks, JsonCarriesEveryFindingEscaped) {
  Report r;
  r.Folder = "dir";
  r.Findings = {{"INSTALL/INSTALL.LST", 3, Severity::Error, "list.macro", "a \"q\" and \\ and \t"}};
  const std::string j = FormatJson(r);
  EXPECT_NE(j.find("\"line\": 3"), std::string::npos) << j;
  EXPECT_NE(j.find("\"severity\": \"error\""), std::string::npos) << j;
  EXPECT_NE(j.find(R"(a \"q\" and \\ and \t)"), std::string::npos) << j;
  EXPECT_NE(j.find("\"errors\": 1"), std::string::npos) << j;
}

}  // namespace
}  // namespace ordovan::lint
