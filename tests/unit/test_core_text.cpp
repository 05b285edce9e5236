// The shared text and path helpers of the core.
#include <gtest/gtest.h>

#include "core/Paths.h"
#include "core/Text.h"
#include "sim/FakeMachine.h"

namespace ordovan {
namespace {

using sim::Cp1250;

TEST(CoreText, UpperCp1250FoldsAsWindows) {
  const struct {
    const char* utf8;
    const char* upper;
  } cases[] = {
      {"árvíztűrő tükörfúrógép", "ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP"},
      {"install\\ordovan", "INSTALL\\ORDOVAN"},
      {"šśťžź łąşľż", "ŠŚŤŽŹ ŁĄŞĽŻ"},
      {"ŕâăäĺćçčęëěîďđńňôřůýţ", "ŔÂĂÄĹĆÇČĘËĚÎĎĐŃŇÔŘŮÝŢ"},
      {"ÁŐŰ 123 [rename]", "ÁŐŰ 123 [RENAME]"},
      {"ß ÷ ˙ µ §", "ß ÷ ˙ µ §"},  // no upper case in the code page
  };
  for (const auto& c : cases) EXPECT_EQ(UpperCp1250(Cp1250(c.utf8)), Cp1250(c.upper)) << c.utf8;
}

TEST(CoreText, TrimTakesOnlyBlanks) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"  a b  ", "a b"}, {"", ""}, {"   ", ""}, {"\ta\t", "\ta\t"}, {"x", "x"}};
  for (const auto& c : cases) EXPECT_EQ(Trim(c.in), c.out) << '"' << c.in << '"';
}

TEST(CorePaths, JoinPathAddsOneSeparator) {
  const struct {
    const char* folder;
    const char* name;
    const char* path;
  } cases[] = {
      {"C:\\PROD\\APP", "KOZPONT.DEF", "C:\\PROD\\APP\\KOZPONT.DEF"},
      {"C:\\", "INSTALL\\INSTALL.LST", "C:\\INSTALL\\INSTALL.LST"},
      {"", "TERM.EXE", "\\TERM.EXE"},  // a program folder that could not be read
  };
  for (const auto& c : cases) EXPECT_EQ(JoinPath(c.folder, c.name), c.path) << c.folder;
}

}  // namespace
}  // namespace ordovan
