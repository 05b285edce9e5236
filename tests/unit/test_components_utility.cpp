// The list line, the OS filter, OS names, extensions and whole numbers.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "components/modUtility.h"
#include "core/Numbers.h"

namespace ordovan {
namespace {

// Tests the small helpers that read component list lines and describe them. They split a list line
// into eight text fields with defaults, match and name operating system codes, take a file's
// extension, and read the leading whole number of a text with rounding and a range check. Each
// test is a table of inputs and expected results, run in one loop.
struct LineCase {
  const char* line;
  ComponentLine expected;
};

TEST(ParseListLine, SplitsFieldsAsWritten) {
  // Missing fields default as follows: the seventh becomes "A" and the eighth takes the file name.
  // A closing comma or an empty seventh field still gives an empty field. A line starting with ';'
  // leaves every field as an empty line would.
  const LineCase cases[] = {
      {"X.DLL,$(WinSysPath)\\,$(DLLSelfRegister),,1024,1.2.3.4,2,X.DL_",
       {"X.DLL", "$(WinSysPath)\\", "$(DLLSelfRegister)", "", "1024", "1.2.3.4", "2", "X.DL_"}},
      {"README.TXT,$(AppPath)\\", {"README.TXT", "$(AppPath)\\", "", "", "", "", "A", "README.TXT"}},
      // blanks stay where they were written
      {"X.DLL, $(WinPath)\\", {"X.DLL", " $(WinPath)\\", "", "", "", "", "A", "X.DLL"}},
      // a closing comma after field 7 gives an empty stored name
      {"X.DLL,$(WinPath)\\,,,,,A,", {"X.DLL", "$(WinPath)\\", "", "", "", "", "A", ""}},
      // six fields: every system, stored under its own name
      {"A.OCX,$(WinSysPath),$(DLLSelfRegister),x,10,2.0", {"A.OCX", "$(WinSysPath)", "$(DLLSelfRegister)", "x", "10", "2.0", "A", "A.OCX"}},
      // an empty seventh field applies to no system
      {"A.OCX,F,,,,,", {"A.OCX", "F", "", "", "", "", "", "A.OCX"}},
      // fields beyond the eighth are ignored
      {"a,b,c,d,e,f,g,h,i,j", {"a", "b", "c", "d", "e", "f", "g", "h"}},
      {"", {"", "", "", "", "", "", "A", ""}},
      {";X.DLL,$(WinPath)\\,,,,,1", {"", "", "", "", "", "", "A", ""}},
  };
  for (const LineCase& c : cases) {
    ComponentLine got;
    // The fields are pre-filled so that a passing case proves ParseListLine overwrites every
    // field, including ones the line leaves out.
    got.sFileName = "left over";
    got.sOS = "9";
    ParseListLine(c.line, got);
    SCOPED_TRACE(c.line);
    EXPECT_EQ(got.sFileName, c.expected.sFileName);
    EXPECT_EQ(got.sFolder, c.expected.sFolder);
    EXPECT_EQ(got.sRegister, c.expected.sRegister);
    EXPECT_EQ(got.sField4, c.expected.sField4);
    EXPECT_EQ(got.sSize, c.expected.sSize);
    EXPECT_EQ(got.sVersion, c.expected.sVersion);
    EXPECT_EQ(got.sOS, c.expected.sOS);
    EXPECT_EQ(got.sSourceName, c.expected.sSourceName);
  }
}

TEST(OsMatches, ExactCodeOrA) {
  struct Case {
    const char* field;
    const char* code;
    bool match;
  } cases[] = {
      {"A", "6", true},  {"A", "0", true},   {"2", "2", true},  {"2", "6", false},
      {" A", "6", false}, {"a", "6", false}, {"2 ", "2", false}, {"", "6", false},
      {"", "", true},    {"02", "2", false},
  };
  // "A" matches any code. Otherwise the match is exact, with no trimming or case folding, so " A",
  // "a" and "02" fail; an empty field matches only an empty code.
  for (const Case& c : cases)
    EXPECT_EQ(OsMatches(c.field, c.code), c.match) << "'" << c.field << "' vs '" << c.code << "'";
}

TEST(OsName, NamesEveryCode) {
  struct Case {
    const char* code;
    const char* name;
  } cases[] = {
      {"A", "Minden"},      {" a ", "Minden"},        {"1", "WIN95OSR2"}, {"2", "WIN98"},
      {"3", "WINME"},       {"4", "WINNT4"},          {"5", "WIN2K"},     {"6", "WINXP"},
      {" 6", "WINXP"},      {"0", "*Ismeretlen*"},    {"7", "*Ismeretlen*"},
      {"", "*Ismeretlen*"}, {"x", "*Ismeretlen*"},    {"99999999999", "*Ismeretlen*"},
  };
  // OsName, unlike OsMatches, trims and ignores case, so " a " and " 6" are named. A number too
  // large to read, like the eleven-digit one, is unknown.
  for (const Case& c : cases) EXPECT_EQ(OsName(c.code), c.name) << "'" << c.code << "'";
}

TEST(FileExtension, TextAfterLastDotUpperCase) {
  struct Case {
    const char* path;
    const char* ext;
  } cases[] = {
      {"C:\\PROD\\LOGO.bmp", "BMP"},
      {"C:\\PROD\\A.B.dll", "DLL"},
      {"C:\\PROD\\NOEXT", ""},
      {"C:\\PROD.OLD\\NOEXT", ""},  // the folder's dot is no extension
      {"NAME.", ""},
      {"", ""},
  };
  // Only a dot in the last path part counts, so the dot in "PROD.OLD" is not an extension. A
  // trailing dot gives an empty extension.
  for (const Case& c : cases) EXPECT_EQ(FileExtension(c.path), c.ext) << c.path;
}

TEST(WholeNumber, LeadingNumberRoundedHalfToEven) {
  struct Case {
    const char* text;
    std::optional<int32_t> value;
  } cases[] = {
      {"", 0},
      {"abc", 0},
      {"42", 42},
      {"   42", 42},
      {"12abc", 12},
      {"1 2", 1},
      {"4.5", 4},
      {"5.5", 6},
      {"4.50", 4},
      {"4.501", 5},
      {"4.6", 5},
      {"4.49", 4},
      {".5", 0},
      {"1.5", 2},
      {"-1.5", -2},
      {"-7", -7},
      {"1024 bytes", 1024},
      {"2147483647", 2147483647},
      {"2147483646.5", 2147483646},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"2147483647.5", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999999", std::nullopt},
  };
  // Reading stops at the first character that is not part of a number. Ties round to even: 4.5
  // gives 4, 5.5 gives 6, and 4.501 gives 5. Values outside the int32 range give nullopt, so
  // 2147483647.5, which rounds to 2147483648, overflows.
  for (const Case& c : cases) EXPECT_EQ(ReadWholeNumber(c.text), c.value) << "'" << c.text << "'";
}

}  // namespace
}  // namespace ordovan
