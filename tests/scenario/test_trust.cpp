// The elevated repair as a trust boundary on Windows 10: who is asked, when
// no one is asked because the user could change what the elevated run would
// use, when the elevated instance refuses by the files' own security, runs
// that already have full rights, the hold on stored copies, and the folder
// name that paths of the elevated run are built from.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "core/CentralDefinition.h"
#include "tests/support/Scenario.h"

namespace ordovan::test {
namespace {

constexpr const char* kSys = "C:\\WINDOWS\\system32\\";
constexpr const char* kStored = "C:\\PROD\\APP\\INSTALL\\NEW.DLL";
constexpr const char* kTarget = "C:\\WINDOWS\\system32\\NEW.DLL";
using Access = FakeMachine::Access;

bool Traced(const FakeMachine& m, const std::string& text) {
  return std::find(m.debugTraces.begin(), m.debugTraces.end(), text) != m.debugTraces.end();
}

class Trust : public ::testing::Test {
 protected:
  FakeMachine m;
  FakeMachine elevatedWindows;
  int elevatedRuns = 0;
  Outcome elevated;
  size_t dllCallsBeforeElevated = 0;
  size_t dllCallsByElevated = 0;

  // A standard account (rights withheld) on Windows 10, the product below a
  // folder only administrators may change, and one system DLL to renew and
  // register: the first rights failure comes at once.
  void SetUp() override {
    m.SetOs(2, 10, 0);
    m.limitedToken = true;
    m.tokenKind = TokenKind::Standard;
    m.adminOnlyFolders = {"C:\\WINDOWS", "C:\\Program Files", kProgram};
    m.elevatedRun = [this](const std::string& parameters) { return RunElevated(parameters); };
    Product product;
    product.installList = {"NEW.DLL,$(WinSysPath),$(DLLSelfRegister),,3,2.0.0.0,A"};
    LayProduct(m, product);
    m.AddVersionedFile(kStored, 2, 0, 0, 0, "new");
    m.AddVersionedFile(kTarget, 1, 0, 0, 0, "old");
  }

  int32_t RunElevated(const std::string& parameters) {
    ++elevatedRuns;
    const std::string waitingLine = m.commandLine;
    const auto waitingToken = m.tokenKind;
    m.limitedToken = false;
    m.tokenKind = TokenKind::Elevated;
    m.commandLine = parameters;
    // The elevated process is the program file that was started.
    const std::string waitingModule = m.modulePath;
    m.modulePath = m.elevatedPrograms.back();
    dllCallsBeforeElevated = m.dllCalls.size();
    Platform pf = m.platform();
    Platform own{pf.machine,  pf.clock,    pf.security,   pf.locks,
                 pf.files,    pf.registry, pf.versions,   pf.processes,
                 pf.toolkit,  pf.protection, pf.links,    elevatedWindows};
    elevated = RunOn(m, own);
    dllCallsByElevated = m.dllCalls.size() - dllCallsBeforeElevated;
    m.limitedToken = true;
    m.tokenKind = waitingToken;
    m.commandLine = waitingLine;
    m.modulePath = waitingModule;
    return elevated.code;
  }

  // A fresh machine as SetUp lays it.
  void Reset() {
    m = FakeMachine();
    elevatedWindows = FakeMachine();
    elevatedRuns = 0;
    dllCallsByElevated = 0;
    SetUp();
  }

  // What a run without rights leaves: the old DLL, nothing registered with
  // raised rights, the restart window instead of the main program.
  void ExpectRunWithoutRights(const Outcome& o) {
    EXPECT_EQ(m.Content(kTarget), "old");
    EXPECT_EQ(dllCallsByElevated, 0u);
    EXPECT_EQ(m.restartShown, 1);
    EXPECT_TRUE(m.started.empty());
    EXPECT_EQ(o.code, 100);
  }
};

TEST_F(Trust, EveryTokenThatIsNotElevatedAsksOnceAndNoOtherDoes) {
  struct Case {
    const char* name;
    int32_t major;
    TokenKind token;
    bool rightsWithheld;
    bool asks;
  };
  const Case cases[] = {
      {"standard account", 10, TokenKind::Standard, true, true},
      {"administrator before the prompt", 10, TokenKind::Limited, true, true},
      {"Vista, standard account", 6, TokenKind::Standard, true, true},
      {"elevated", 10, TokenKind::Elevated, false, false},
      {"full token", 10, TokenKind::Full, false, false},
      {"XP, standard user", 5, TokenKind::None, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    m.SetOs(2, c.major, c.major == 5 ? 1 : 0);
    m.tokenKind = c.token;
    m.limitedToken = c.rightsWithheld;
    Outcome o = RunProgram(m, "");

    EXPECT_EQ(m.elevationRequests.size(), c.asks ? 1u : 0u);
    EXPECT_EQ(elevatedRuns, c.asks ? 1 : 0);
    const bool repaired = c.asks || !c.rightsWithheld;
    EXPECT_EQ(m.Content(kTarget), repaired ? "new" : "old");
    if (repaired) {
      ASSERT_FALSE(m.dllCalls.empty());
      EXPECT_EQ(m.dllCalls.back(), kTarget);
      EXPECT_EQ(m.started.size(), 1u);  // by the user's own instance
    } else {
      EXPECT_EQ(m.restartShown, 1);
    }
    // an elevated or full run holds its stored copy, and lets it go
    EXPECT_FALSE(m.File(kStored)->InUse);
  }
}

TEST_F(Trust, NoRequestWhileTheUserMayChangeWhatTheElevatedRunWouldUse) {
  struct Case {
    const char* name;
    const char* changeable;  // what the user may change
    const char* named;       // the path the trace names first
  };
  const Case cases[] = {
      {"program folder", kProgram, kProgram},
      {"ORDOVAN.EXE", "C:\\PROD\\APP\\ORDOVAN.EXE", "C:\\PROD\\APP\\ORDOVAN.EXE"},
      {"KOZPONT.DEF", "C:\\PROD\\APP\\KOZPONT.DEF", "C:\\PROD\\APP\\KOZPONT.DEF"},
      {"INSTALL folder", "C:\\PROD\\APP\\INSTALL", "C:\\PROD\\APP\\INSTALL"},
      {"INSTALL.LST", "C:\\PROD\\APP\\INSTALL\\INSTALL.LST", "C:\\PROD\\APP\\INSTALL\\INSTALL.LST"},
      {"TELEP.DEF", "C:\\PROD\\APP\\INSTALL\\TELEP.DEF", "C:\\PROD\\APP\\INSTALL\\TELEP.DEF"},
      {"one stored copy", kStored, kStored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    m.AddFile("C:\\PROD\\APP\\INSTALL\\TELEP.DEF", "[IconGroups]\r\n");
    m.access = {{c.changeable, Access::Users}};
    Outcome o = RunProgram(m, "");

    EXPECT_TRUE(m.elevationRequests.empty());
    EXPECT_EQ(elevatedRuns, 0);
    EXPECT_TRUE(Traced(
        m, std::string("ORDOVAN: no request for administrator rights: the user may change ") +
               c.named));
    ExpectRunWithoutRights(o);
  }
}

TEST_F(Trust, AllLockedAsksAndTheElevatedRunRepairs) {
  m.AddFile("C:\\PROD\\APP\\INSTALL\\TELEP.DEF", "[IconGroups]\r\n");
  Outcome o = RunProgram(m, "");
  EXPECT_EQ(m.elevationRequests.size(), 1u);
  EXPECT_EQ(elevatedRuns, 1);
  EXPECT_EQ(m.Content(kTarget), "new");
  EXPECT_EQ(m.dllCalls.back(), kTarget);
  EXPECT_GE(dllCallsByElevated, 1u);
  EXPECT_EQ(m.started.size(), 1u);
  EXPECT_EQ(o.code, 1);
  EXPECT_TRUE(std::none_of(m.debugTraces.begin(), m.debugTraces.end(), [](const std::string& t) {
    return t.find("may change") != std::string::npos;
  }));
}

TEST_F(Trust, TheElevatedInstanceRefusesWhatOthersThanAdministratorsMayChange) {
  // The user who asked cannot change these, but another user can (its
  // owner): only the files' own security tells, and the elevated instance
  // reads it before it reads or writes anything for the run.
  const char* paths[] = {kProgram, "C:\\PROD\\APP\\INSTALL\\INSTALL.LST", kStored};
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    Reset();
    m.access = {{path, Access::OtherUser}};
    Outcome o = RunProgram(m, "V");

    EXPECT_EQ(m.elevationRequests.size(), 1u);
    EXPECT_EQ(elevatedRuns, 1);
    EXPECT_TRUE(elevated.ended);
    int32_t code = 0;
    Handover what{};
    EXPECT_FALSE(DecodeHandover(elevated.code, what, code)) << elevated.code;
    EXPECT_TRUE(Traced(
        m, std::string("ORDOVAN: elevated run refused: others than administrators may change ") +
               path));
    EXPECT_EQ(dllCallsByElevated, 0u);
    EXPECT_FALSE(elevatedWindows.checkWindowShown);
    EXPECT_FALSE(m.HasFile("C:\\Program Files\\Common Files\\velkor\\TERMAPP.lst"));
    ExpectRunWithoutRights(o);
  }
}

TEST_F(Trust, AFullRightsRunOverFilesUsersMayChangeStillRepairsAndSaysSo) {
  // A deployment tool's run as SYSTEM, or an administrator's.
  for (TokenKind token : {TokenKind::Full, TokenKind::Elevated}) {
    SCOPED_TRACE(static_cast<int>(token));
    Reset();
    m.tokenKind = token;
    m.limitedToken = false;
    m.access = {{"C:\\PROD\\APP\\INSTALL", Access::Users}};
    Outcome o = RunProgram(m, "R");
    EXPECT_TRUE(m.elevationRequests.empty());
    EXPECT_EQ(m.Content(kTarget), "new");
    EXPECT_EQ(m.dllCalls.back(), kTarget);
    EXPECT_TRUE(Traced(
        m, "ORDOVAN: running with administrator rights on files others may change: "
           "C:\\PROD\\APP\\INSTALL"));
    EXPECT_TRUE(m.started.empty());
    EXPECT_EQ(o.code, 1);
  }
}

TEST_F(Trust, NoOneSwapsAStoredCopyWhileARunWithRightsCopiesIt) {
  // Another program of a user who may write INSTALL tries to put its own
  // DLL in place of the stored copy right when the copy starts. A run with
  // raised rights holds the stored copy: the attempt fails. A run without
  // them (Windows XP) holds nothing, and the attempt succeeds there, which
  // is what the hold is for.
  struct Case {
    const char* name;
    int32_t major;
    TokenKind token;
    bool held;
  };
  const Case cases[] = {{"full rights on Windows 10", 10, TokenKind::Full, true},
                        {"administrator on XP", 5, TokenKind::None, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    m.SetOs(2, c.major, c.major == 5 ? 1 : 0);
    m.tokenKind = c.token;
    m.limitedToken = false;
    m.access = {{"C:\\PROD\\APP\\INSTALL", Access::Users}};
    int attempts = 0;
    bool swapped = false;
    m.beforeCopy = [&](const std::string& source) {
      // Once: the swap is a program of its own, not a copy of ours. (The
      // hook must not reset itself: that destroys the running function.)
      if (attempts > 0 || Upper(source) != Upper(kStored)) return;
      ++attempts;
      if (auto w = m.OpenForWriting(kStored).writer) swapped = w->WriteLine("planted") && w->Close();
    };
    RunProgram(m, "R");
    m.beforeCopy = nullptr;

    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(swapped, !c.held);
    EXPECT_EQ(m.Content(kTarget), c.held ? "new" : "planted\r\n");
    EXPECT_EQ(m.dllCalls.back(), kTarget);
    EXPECT_FALSE(m.File(kStored)->InUse);  // the hold ended with the line
  }
}

// A server or type library that the run registers is loaded or started
// with the run's rights, so where it is installed counts as much as its
// stored copy: a user who may put files into its folder (the base folder of
// "$(AppPath)", or the nearest existing folder of one still to be made) or
// change the installed file itself could have any code run. A file that is
// only copied there runs nothing and asks as before.
TEST_F(Trust, RegisteredFilesInFoldersUsersMayChangeAreWhatTheElevatedRunWouldUseToo) {
  struct Case {
    const char* name;
    const char* line;        // a second line of INSTALL.LST, after the system DLL
    const char* changeable;  // what the user may change, besides C:\PROD
    const char* named;       // the path the trace names; empty: a request is made
  };
  const Case cases[] = {
      {"DLL server in the base folder", "PLUG.DLL,$(AppPath),$(DLLSelfRegister),,3,1.0.0.0,A",
       nullptr, "C:\\PROD"},
      {"type library in a shared folder still to be made",
       "PLUG.TLB,$(Shared),$(TLBRegister),,3,,A", nullptr, "C:\\PROD"},
      {"EXE server replaced in a locked folder", "PLUG.EXE,$(WinSysPath),$(ExeSelfRegister),,3,,A",
       "C:\\WINDOWS\\system32\\PLUG.EXE", "C:\\WINDOWS\\system32\\PLUG.EXE"},
      {"a copied data file in the base folder", "PLUG.DAT,$(AppPath),,,3,,A", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Product product;
    product.installList = {"NEW.DLL,$(WinSysPath),$(DLLSelfRegister),,3,2.0.0.0,A", c.line};
    LayProduct(m, product);
    const std::string name = std::string(c.line).substr(0, 8);
    m.AddFile(std::string(kProgram) + "\\INSTALL\\" + name, "plug");
    m.AddFile(std::string(kSys) + "PLUG.EXE", "old exe");
    m.access = {{"C:\\PROD", Access::Users}};
    if (c.changeable) m.access[c.changeable] = Access::Users;
    RunProgram(m, "");

    if (*c.named) {
      EXPECT_TRUE(m.elevationRequests.empty());
      EXPECT_EQ(elevatedRuns, 0);
      EXPECT_EQ(dllCallsByElevated, 0u);
      EXPECT_TRUE(Traced(
          m, std::string("ORDOVAN: no request for administrator rights: the user may change ") +
                 c.named));
    } else {
      EXPECT_EQ(m.elevationRequests.size(), 1u);
      EXPECT_EQ(m.Content(kTarget), "new");
    }
  }
}

TEST_F(Trust, TheElevatedInstanceRefusesARegisteredFileOthersMayPutInPlace) {
  // The waiting user cannot write the base folder, another user can: the
  // elevated instance sees it once the run's folders are known, before it
  // writes anything. A run with full rights goes on and says so.
  Product product;
  product.installList = {"NEW.DLL,$(WinSysPath),$(DLLSelfRegister),,3,2.0.0.0,A",
                         "PLUG.DLL,$(AppPath),$(DLLSelfRegister),,3,1.0.0.0,A"};
  LayProduct(m, product);
  m.AddVersionedFile("C:\\PROD\\APP\\INSTALL\\PLUG.DLL", 1, 0, 0, 0, "plug");
  m.access = {{"C:\\PROD", Access::OtherUser}};
  Outcome o = RunProgram(m, "V");

  EXPECT_EQ(m.elevationRequests.size(), 1u);
  EXPECT_EQ(elevatedRuns, 1);
  EXPECT_TRUE(elevated.ended);
  int32_t code = 0;
  Handover what{};
  EXPECT_FALSE(DecodeHandover(elevated.code, what, code)) << elevated.code;
  EXPECT_TRUE(Traced(
      m, "ORDOVAN: elevated run refused: others than administrators may change C:\\PROD"));
  EXPECT_EQ(dllCallsByElevated, 0u);
  EXPECT_FALSE(m.HasFile("C:\\Program Files\\Common Files\\velkor\\TERMAPP.lst"));
  ExpectRunWithoutRights(o);

  Reset();
  LayProduct(m, product);
  m.AddVersionedFile("C:\\PROD\\APP\\INSTALL\\PLUG.DLL", 1, 0, 0, 0, "plug");
  m.access = {{"C:\\PROD", Access::Users}};
  m.tokenKind = TokenKind::Full;
  m.limitedToken = false;
  RunProgram(m, "R");
  EXPECT_TRUE(Traced(
      m, "ORDOVAN: running with administrator rights on files others may change: C:\\PROD"));
  EXPECT_EQ(m.Content(kTarget), "new");
  EXPECT_EQ(m.Content("C:\\PROD\\PLUG.DLL"), "plug");
  EXPECT_EQ(m.dllCalls.back(), "C:\\PROD\\PLUG.DLL");
}

TEST(TrustFolderName, AppFolderNameThatLeavesItsFolderIsADamagedDefinition) {
  struct Case {
    std::string name;
    bool plain;
  };
  const Case cases[] = {
      {"TERMAPP", true},       {"TERM APP", true},       {Cp1250("Árvíztűrő"), true},
      {"", false},             {"\\Windows", false},     {"..\\..\\Windows", false},
      {"APP\\..\\..", false},  {"a..b", false},          {"x/y", false},
      {"C:APP", false},        {"C:\\Windows", false},   {"a\tb", false},
      {"APP\r\n", false},      {std::string("A\x7f", 2), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsPlainFolderName(c.name), c.plain);
    FakeMachine fm;
    Product p;
    p.fields[20] = c.name;
    p.installList = {"APP.DAT,$(AppPath),,,3,,A"};
    LayProduct(fm, p);
    fm.AddFile("C:\\PROD\\APP\\INSTALL\\APP.DAT", "dat");
    Outcome o = RunProgram(fm, "");
    EXPECT_TRUE(o.ended);
    if (c.plain) {
      EXPECT_TRUE(fm.messageBoxes.empty());
      EXPECT_EQ(fm.started.size(), 1u);
    } else {
      EXPECT_EQ(o.code, 201);
      ASSERT_EQ(fm.messageBoxes.size(), 1u);
      EXPECT_EQ(fm.messageBoxes[0].Caption, "Hiba");
      EXPECT_EQ(fm.messageBoxes[0].Text, Cp1250("Sérült a KOZPONT.DEF állomány!"));
      // nothing was written from it: no marker folder, no uninstall entry
      EXPECT_FALSE(fm.HasFolder("C:\\Program Files\\Common Files\\velkor"));
      EXPECT_TRUE(fm.started.empty());
      EXPECT_FALSE(fm.HasFile("C:\\PROD\\APP.DAT"));
    }
  }
}

// ---- the elevated copy works on exactly what it checked

constexpr const char* kJunction = "C:\\Users\\bob\\J";
constexpr const char* kBobsOwn = "C:\\Users\\bob\\EVIL";

bool TracedStarting(const FakeMachine& m, const std::string& start) {
  return std::any_of(m.debugTraces.begin(), m.debugTraces.end(),
                     [&start](const std::string& t) { return t.rfind(start, 0) == 0; });
}

TEST_F(Trust, AJunctionRePointedAfterTheChecksLeadsTheElevatedCopyNowhere) {
  // Bob makes a junction to the product folder in his own folder and starts
  // the program through it; his copy of the product, with his own DLL,
  // waits beside it. Once the elevated copy copies, he re-points the
  // junction at his copy.
  m.AddFolder("C:\\Users\\bob");
  m.links[kJunction] = kProgram;
  m.modulePath = std::string(kJunction) + "\\ORDOVAN.EXE";
  Product product;
  product.installList = {"NEW.DLL,$(WinSysPath),$(DLLSelfRegister),,3,2.0.0.0,A"};
  LayProductAt(m, product, kBobsOwn);
  m.AddVersionedFile(std::string(kBobsOwn) + "\\INSTALL\\NEW.DLL", 2, 0, 0, 0, "bob's");
  m.beforeCopy = [this](const std::string&) {
    if (!m.limitedToken) m.links[kJunction] = kBobsOwn;
  };
  RunProgram(m, "");

  // Started by the folder's own path, it checked and used C:\PROD\APP.
  ASSERT_EQ(m.elevatedPrograms, (std::vector<std::string>{"C:\\PROD\\APP\\ORDOVAN.EXE"}));
  EXPECT_EQ(elevatedRuns, 1);
  EXPECT_EQ(m.Content(kTarget), "new");
  EXPECT_EQ(m.dllCalls.back(), kTarget);
  EXPECT_EQ(m.links[kJunction], kBobsOwn);  // the swap did happen
}

TEST_F(Trust, AnElevatedCopyNotStartedByItsFolderOwnPathRefuses) {
  // Started elevated through a junction (by a program of the user's, not
  // by the waiting copy): it would check through the junction and read
  // through it later.
  m.AddFolder("C:\\Users\\bob");
  m.links[kJunction] = kProgram;
  m.modulePath = std::string(kJunction) + "\\ORDOVAN.EXE";
  m.limitedToken = false;
  m.tokenKind = TokenKind::Elevated;
  Outcome o = RunProgram(m, "/ORDOVAN-ELEVATED");
  EXPECT_TRUE(o.ended);
  EXPECT_EQ(o.code, 0);
  EXPECT_TRUE(Traced(m, "ORDOVAN: elevated run refused: not started by the folder's own path: "
                        "C:\\Users\\bob\\J is C:\\PROD\\APP"));
  EXPECT_EQ(m.Content(kTarget), "old");
  EXPECT_TRUE(m.dllCalls.empty());
  EXPECT_FALSE(m.HasFile(kLog));
}

TEST_F(Trust, AReparsePointOnTheProgramPathRefusesWhenOthersCouldRePointIt) {
  // Reparse points that lead to their own place (a placeholder of a cloud
  // folder, say): the folder's own path is the path, and only who could
  // re-point them decides. The user's copy does not ask; an elevated copy
  // started all the same refuses.
  struct Case {
    const char* name;
    const char* reparsePoint;
    bool prodAdminsOnly;
    const char* refused;  // the folder named, or null: the run goes on
  };
  const Case cases[] = {
      {"C:\\PROD, in the root users may add to", "C:\\PROD", true, "C:\\PROD"},
      {"the program folder, in a folder users may change", kProgram, false, kProgram},
      {"the program folder, in a folder of administrators", kProgram, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    if (c.prodAdminsOnly) m.adminOnlyFolders.insert("C:\\PROD");
    m.links[c.reparsePoint] = c.reparsePoint;
    RunProgram(m, "");
    if (c.refused) {
      EXPECT_EQ(elevatedRuns, 0);
      EXPECT_TRUE(Traced(m, std::string("ORDOVAN: no request for administrator rights: the user may "
                                        "change ") + c.refused));
    } else {
      EXPECT_EQ(elevatedRuns, 1);
      EXPECT_EQ(m.Content(kTarget), "new");
    }

    Reset();
    if (c.prodAdminsOnly) m.adminOnlyFolders.insert("C:\\PROD");
    m.links[c.reparsePoint] = c.reparsePoint;
    m.limitedToken = false;
    m.tokenKind = TokenKind::Elevated;
    RunProgram(m, "/ORDOVAN-ELEVATED");
    if (c.refused) {
      EXPECT_TRUE(Traced(m, std::string("ORDOVAN: elevated run refused: others than administrators "
                                        "may re-point ") + c.refused));
      EXPECT_EQ(m.Content(kTarget), "old");
      EXPECT_TRUE(m.dllCalls.empty());
    } else {
      EXPECT_FALSE(TracedStarting(m, "ORDOVAN: elevated run refused"));
      EXPECT_EQ(m.Content(kTarget), "new");
    }
  }
}

TEST_F(Trust, TheElevatedCopyHoldsWhatItCheckedForItsWholeRun) {
  std::multiset<std::string> heldWhileCopying;
  m.beforeCopy = [this, &heldWhileCopying](const std::string&) {
    if (!m.limitedToken) heldWhileCopying = m.heldFolders;
  };
  RunProgram(m, "");
  EXPECT_EQ(m.Content(kTarget), "new");
  EXPECT_EQ(heldWhileCopying,
            (std::multiset<std::string>{"C:\\PROD\\APP", "C:\\PROD\\APP\\INSTALL"}));
  EXPECT_TRUE(m.heldFolders.empty());  // let go when the process ended

  // A folder that cannot be held is not checked either.
  Reset();
  m.folderHoldFails = true;
  RunProgram(m, "");
  EXPECT_EQ(elevatedRuns, 1);
  EXPECT_TRUE(TracedStarting(m, "ORDOVAN: elevated run refused: cannot hold C:\\PROD\\APP"));
  EXPECT_EQ(m.Content(kTarget), "old");
}

TEST_F(Trust, ATargetFolderOthersCouldHavePreparedIsRefused) {
  // The first line needs the rights; the elevated copy then makes the
  // second line's folder.
  struct Case {
    const char* name;
    std::function<void(FakeMachine&)> arrange;
    const char* folderLine;
    const char* reason;
  };
  const Case cases[] = {
      {"made in a folder users may change", [](FakeMachine&) {}, "$(AppPath)\\PLUGINS\\",
       "others than administrators may change C:\\PROD"},
      {"a link of the user's where only administrators write",
       [](FakeMachine& m) {
         m.AddFolder("C:\\Users\\bob\\PLUG");
         m.links["C:\\Program Files\\PLUG"] = "C:\\Users\\bob\\PLUG";
       },
       "C:\\Program Files\\PLUG\\", "others than administrators may re-point C:\\Program Files\\PLUG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    c.arrange(m);
    Product product;
    product.installList = {"NEW.DLL,$(WinSysPath),$(DLLSelfRegister),,3,2.0.0.0,A",
                           std::string("PLUG.DAT,") + c.folderLine + ",,,3,1.0.0.0,A"};
    LayProduct(m, product);
    m.AddFile("C:\\PROD\\APP\\INSTALL\\PLUG.DAT", "plug");
    RunProgram(m, "");
    EXPECT_EQ(elevatedRuns, 1);
    EXPECT_TRUE(Traced(m, std::string("ORDOVAN: elevated run refused: ") + c.reason));
    EXPECT_FALSE(m.HasFile("C:\\PROD\\PLUGINS\\PLUG.DAT"));
    EXPECT_FALSE(m.HasFile("C:\\Users\\bob\\PLUG\\PLUG.DAT"));
  }
  // A run that had its rights from the start goes on, and says so.
  Reset();
  m.tokenKind = TokenKind::Full;
  m.limitedToken = false;
  Product product;
  product.installList = {"PLUG.DAT,$(AppPath)\\PLUGINS\\,,,3,1.0.0.0,A"};
  LayProduct(m, product);
  m.AddFile("C:\\PROD\\APP\\INSTALL\\PLUG.DAT", "plug");
  RunProgram(m, "R");
  EXPECT_TRUE(Traced(m, "ORDOVAN: running with administrator rights although others than "
                        "administrators may change C:\\PROD"));
  EXPECT_EQ(m.Content("C:\\PROD\\PLUGINS\\PLUG.DAT"), "plug");
}

TEST_F(Trust, AStoredCopyIsCheckedAgainByItsHandleRightBeforeItIsUsed) {
  // The second stored copy is a link into a folder of administrators when
  // the checks read it; while the first line is copied it is made to lead
  // to a DLL of the user's.
  Product product;
  product.installList = {"NEW.DLL,$(WinSysPath),$(DLLSelfRegister),,3,2.0.0.0,A",
                         "TWO.DLL,$(WinSysPath),$(DLLSelfRegister),,3,2.0.0.0,A"};
  LayProduct(m, product);
  m.AddVersionedFile("C:\\Program Files\\STORE\\TWO.DLL", 2, 0, 0, 0, "two");
  m.AddVersionedFile("C:\\Users\\bob\\TWO.DLL", 2, 0, 0, 0, "bob's");
  m.AddVersionedFile(std::string(kSys) + "TWO.DLL", 1, 0, 0, 0, "old two");
  m.links["C:\\PROD\\APP\\INSTALL\\TWO.DLL"] = "C:\\Program Files\\STORE\\TWO.DLL";
  m.beforeCopy = [this](const std::string& source) {
    if (!m.limitedToken && source == kStored)
      m.links["C:\\PROD\\APP\\INSTALL\\TWO.DLL"] = "C:\\Users\\bob\\TWO.DLL";
  };
  RunProgram(m, "");
  EXPECT_EQ(elevatedRuns, 1);
  EXPECT_TRUE(Traced(m, "ORDOVAN: elevated run refused: the stored copy is not what was checked: "
                        "C:\\PROD\\APP\\INSTALL\\TWO.DLL is C:\\Users\\bob\\TWO.DLL"));
  EXPECT_EQ(m.Content(std::string(kSys) + "TWO.DLL"), "old two");
  EXPECT_EQ(std::count(m.dllCalls.begin(), m.dllCalls.end(), std::string(kSys) + "TWO.DLL"), 0);
}

}  // namespace
}  // namespace ordovan::test
