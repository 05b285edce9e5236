// Command-line switches, operating-system codes and the central definition's
// field rule.
#include <gtest/gtest.h>

#include "core/CentralDefinition.h"
#include "core/RunLog.h"
#include "startup/Main.h"

namespace ordovan {
namespace {

struct SwitchCase {
  const char* commandLine;
  bool req, r, v, h;
  const char* rest;
};

// The table shows the rule: the line is padded with one blank at each end, and each standalone
// switch word (here r, R, req, V, H and h) is removed with the blank before it. So "a  V  b"
// becomes " a   b " and an empty line becomes two blanks, while forms such as -V, /V, RV and vv
// stay.
TEST(Switches, ReadAndStripped) {
  const SwitchCase cases[] = {
      {"r /x:1 V", false, true, true, false, " /x:1 "},
      {"req", true, false, false, false, " "},
      {"/V", false, false, false, false, " /V "},
      {"", false, false, false, false, "  "},
      {"V x V", false, false, true, false, " x "},
      {"V H", false, false, true, true, " "},
      {"h", false, false, false, true, " "},
      {"-V RV vv", false, false, false, false, " -V RV vv "},
      {"a  V  b", false, false, true, false, " a   b "},
      {"Kézi R Árvíz", false, true, false, false, " Kézi Árvíz "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commandLine);
    const Switches s = ParseSwitches(c.commandLine);
    EXPECT_EQ(s.Req, c.req);
    EXPECT_EQ(s.R, c.r);
    EXPECT_EQ(s.V, c.v);
    EXPECT_EQ(s.H, c.h);
    EXPECT_EQ(s.CommandRest, c.rest);
  }
}

TEST(Switches, WhatFollowsASwitchIsCutAt2048) {
  const std::string tail(3000, 'x');
  // " V " plus the tail loses " V", and what follows is kept to 2048 characters, which also drops
  // the closing blank.
  const Switches s = ParseSwitches("V " + tail);
  EXPECT_EQ(s.CommandRest, " " + std::string(2048, 'x'));
}

TEST(OsCode, ByTable) {
  struct Row {
    int32_t platform, major, minor, code;
  };
  // Only the exact triples listed get a code; a near miss such as platform 1 version 4.1, any
  // later version on platform 2, platform 0 or -1 gives 0.
  const Row rows[] = {{1, 4, 0, 1},  {1, 4, 10, 2}, {1, 4, 90, 3}, {2, 4, 0, 4}, {2, 5, 0, 5},
                      {2, 5, 1, 6},  {2, 5, 2, 0},  {2, 6, 1, 0},  {2, 10, 0, 0}, {1, 4, 1, 0},
                      {-1, -1, -1, 0}, {0, 4, 0, 0}};
  for (const auto& r : rows) {
    OsVersionRecord v;
    v.PlatformId = r.platform;
    v.MajorVersion = r.major;
    v.MinorVersion = r.minor;
    EXPECT_EQ(OsCodeOf(v), r.code) << r.platform << " " << r.major << "." << r.minor;
  }
}

TEST(OsCode, ServicePackIsTheLastWord) {
  EXPECT_EQ(ServicePackOf("Service Pack 3"), "3");
  EXPECT_EQ(ServicePackOf("Service Pack 6a"), "6a");
  EXPECT_EQ(ServicePackOf(""), "");
  // A single word is returned whole.
  EXPECT_EQ(ServicePackOf("SP5"), "SP5");
}

TEST(CentralField, FieldRule) {
  struct Case {
    std::string content;
    int field;
    std::string expected;
  };
  // Fields are split at semicolons and counted from 1, and the last field of the content loses its
  // final two characters, so a;b;cde gives c and an unterminated a;b;c gives an empty third field.
  const Case cases[] = {
      {"a;b;c\r\n", 1, "a"},
      {"a;b;c\r\n", 3, "c"},
      {"a;b;c\r\n", 4, ""},
      {"a;b;c", 3, ""},           // no line end: the last field loses two characters
      {"a;b;cde", 3, "c"},
      {" a ;;x\r\n", 1, " a "},   // taken as written
      {" a ;;x\r\n", 2, ""},
      {"a;b\r\nc;d\r\n", 2, "b\r\nc"},  // a line break is an ordinary character
      {"", 1, ""},
      {"\r\n", 1, ""},
      {"x", 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content + " field " + std::to_string(c.field));
    EXPECT_EQ(CentralFieldOf(c.content, c.field), c.expected);
  }
}

TEST(CentralField, OnlyThe2048CharacterWindowCounts) {
  // Field 2 starts at character 2046 of the content and is cut at 2048.
  const std::string content = std::string(2044, 'a') + ";bbbbbb;ccc\r\n";
  EXPECT_EQ(CentralFieldOf(content, 1), std::string(2044, 'a'));
  EXPECT_EQ(CentralFieldOf(content, 2), "bbb");
  EXPECT_EQ(CentralFieldOf(content, 3), "");
}

TEST(RunLog, StampLayout) {
  // Each field below the year is padded to two digits with zeros, and the seventh member does not
  // appear in the stamp.
  EXPECT_EQ(FormatStamp(LocalTime{2026, 3, 4, 5, 6, 7, 0}), "2026.03.04 05:06:07");
  EXPECT_EQ(FormatStamp(LocalTime{1999, 12, 31, 23, 59, 59, 999}), "1999.12.31 23:59:59");
}

}  // namespace
}  // namespace ordovan
