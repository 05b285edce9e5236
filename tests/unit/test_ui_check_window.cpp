// The check window on the in-memory machine: what ArrangeControls and
// SendMessage do to the window.
#include <gtest/gtest.h>

#include "startup/Session.h"
#include "sim/FakeMachine.h"
#include "ui/CheckWindow.h"

namespace ordovan::ui {
namespace {

using sim::Cp1250;
using sim::FakeMachine;

// Members are initialised in declaration order: the platform is taken from the machine, the
// session from the platform and the view from the session, so reordering these lines would build a
// member from one not yet made.
struct Window {
  FakeMachine m;
  Platform pf = m.platform();
  Session run{pf};
  CheckWindowView& f = run.Window();
  // Verbose and FullCheck must be in place before ArrangeControls, which decides the layout from
  // them once.
  Window(bool verbose, bool full) {
    run.state.Verbose = verbose;
    run.Prepare([&](RunSetup& s) { s.FullCheck = full; });
    f.Load();
    f.ArrangeControls();
  }
  // operator[] makes an empty list for a control that never received an item, so the counts below
  // read 0 rather than failing.
  const std::vector<std::string>& Items(Control c) { return m.listItems[c]; }
};

TEST(CheckWindow, LoadStoresTheScreensTwipsPerPixel) {
  FakeMachine m;
  m.twipsX = 12;
  m.twipsY = 20;
  Platform pf = m.platform();
  ordovan::Session run(pf);
  run.Window().Load();
  EXPECT_EQ(run.Window().ScreenTwipsX(), 12);
  EXPECT_EQ(run.Window().ScreenTwipsY(), 20);
}

// The hidden and visible rows differ only in the button width, 7392 against 7394 twips, and only
// the full check moves the button to the right of the progress bar.
TEST(CheckWindow, ArrangeControlsByMode) {
  const struct {
    const char* name;
    bool verbose, full;
    const char* caption;
    bool mutat, muveletek, progress;
    TwipsRect cmd;
  } cases[] = {
      {"hidden", false, false, "Verzió ellenőrzés", false, false, false, {90, 4206, 7392, 444}},
      {"visible", true, false, "Verzió ellenőrzés", true, true, false, {90, 4206, 7394, 444}},
      {"full", true, true, "Verzió ellenőrzés (teljes körű)", true, true, true,
       {2006, 4206, 5478, 444}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Window w(c.verbose, c.full);
    EXPECT_EQ(w.m.checkCaption, Cp1250(c.caption));
    EXPECT_EQ(w.m.visible[Control::CheckFrame], c.mutat);
    EXPECT_EQ(w.m.visible[Control::OperationsFrame], c.muveletek);
    EXPECT_EQ(w.m.visible[Control::Progress], c.progress);
    EXPECT_EQ(w.m.placed[Control::ExitButton], c.cmd);
    // Using at() rather than [] makes the test fail if ArrangeControls never set the button's
    // state at all.
    EXPECT_FALSE(w.m.enabled.at(Control::ExitButton));
    EXPECT_FALSE(w.m.checkWindowShown);  // showing is the caller's business
    if (c.progress) {
      EXPECT_EQ(w.m.placed[Control::Progress], (TwipsRect{180, 4206, 1646, 444}));
      ASSERT_FALSE(w.m.progressPaints.empty());
      const ProgressPaint& p = w.m.progressPaints.back();
      EXPECT_EQ(p.Text, "0 %");
      EXPECT_EQ(p.ForeColor, 0u);  // black bar on white
      EXPECT_EQ(p.BackColor, 0xFFFFFFu);
      EXPECT_EQ(p.Background, (TwipsRect{30, 30, 1586, 384}));
    }
  }
}

// SendMessage takes a check entry, an operations entry and an error entry, and an empty string
// adds nothing. A full check adds no check entry, and neither does a hidden run, while the other
// two lists are filled in every mode.
TEST(CheckWindow, SendMessageFillsTheNamedListsIndependently) {
  const struct {
    const char* name;
    bool verbose, full;
    const char *msg, *muv, *err;
    size_t verzio, muveletek, hibak;
    bool error;
  } cases[] = {
      {"all three, visible", true, false, "A.DLL", "A.DLL\tMásolás rendben", "A.DLL\tHiba", 1, 1, 1, true},
      {"nothing", true, false, "", "", "", 0, 0, 0, false},
      {"full check keeps lstVerzio for the byte check", true, true, "A.DLL", "", "", 0, 0, 0, false},
      {"hidden run drops the check entry", false, false, "A.DLL", "op", "", 0, 1, 0, false},
      {"error in a hidden run", false, false, "", "", "x", 0, 0, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Window w(c.verbose, c.full);
    w.f.SendMessage(c.msg, c.muv, c.err);
    EXPECT_EQ(w.Items(Control::CheckList).size(), c.verzio);
    EXPECT_EQ(w.Items(Control::OperationsList).size(), c.muveletek);
    EXPECT_EQ(w.Items(Control::ErrorsList).size(), c.hibak);
    // ErrorReported follows whether an error entry was given, whatever the mode.
    EXPECT_EQ(w.run.tally.ErrorReported(), c.error);
    // Each list shown at once is repainted once per entry; lstHibak never.
    EXPECT_EQ(w.m.repaints[Control::CheckList], static_cast<int32_t>(c.verzio));
    EXPECT_EQ(w.m.repaints[Control::OperationsList], static_cast<int32_t>(c.muveletek));
    EXPECT_EQ(w.m.repaints[Control::ErrorsList], 0);
  }
}

TEST(CheckWindow, EntriesStartWithOneBlankAndKeepTheirTab) {
  Window w(true, false);
  w.f.SendMessage("MSVBVM60.DLL", "MSVBVM60.DLL\tDLL Self OK", "B.OCX\tDLL Self Hiba");
  // Each entry gets one leading blank, and the tab inside it is kept as written.
  EXPECT_EQ(w.Items(Control::CheckList), std::vector<std::string>{" MSVBVM60.DLL"});
  EXPECT_EQ(w.Items(Control::OperationsList), std::vector<std::string>{" MSVBVM60.DLL\tDLL Self OK"});
  EXPECT_EQ(w.Items(Control::ErrorsList), std::vector<std::string>{" B.OCX\tDLL Self Hiba"});
}

// A later call without an error does not clear the flag.
TEST(CheckWindow, ErrorReportedStaysSet) {
  Window w(true, false);
  w.f.SendMessage("", "", "x");
  w.f.SendMessage("A", "B", "");
  w.f.SendMessage("", "", "");
  EXPECT_TRUE(w.run.tally.ErrorReported());
}

TEST(CheckWindow, VerboseSetAfterAHiddenLayoutFillsTheHiddenCheckList) {
  Window w(false, false);
  // Whether the check list is filled depends on Verbose at the time of the call, while its frame
  // keeps the visibility decided at layout.
  w.run.state.Verbose = true;  // the installation changed
  w.f.SendMessage("A.DLL", "", "");
  EXPECT_EQ(w.Items(Control::CheckList), std::vector<std::string>{" A.DLL"});
  EXPECT_FALSE(w.m.visible[Control::CheckFrame]);
}

TEST(CheckWindow, ByteCheckEntryRepaintsTheWholeWindow) {
  Window w(true, true);
  // Unlike SendMessage, which repaints only the list it fills, AddCheckEntry repaints the whole
  // window.
  w.f.AddCheckEntry("A.DLL");
  EXPECT_EQ(w.Items(Control::CheckList), std::vector<std::string>{" A.DLL"});
  EXPECT_EQ(w.m.windowRepaints, 1);
}

TEST(CheckWindow, ProgressDrivenByTheByteCheckReachesTheWindow) {
  Window w(true, true);
  auto& p = w.f.Progress();
  p.SetValue(0);
  p.SetMax(10000);
  const size_t before = w.m.progressPaints.size();
  // Steps of 7 over a range of 10000 cross each whole percent once, so about one paint per percent
  // arrives, plus whatever the final SetValue at the maximum adds.
  for (int v = 0; v <= 10000; v += 7) p.SetValue(v);
  p.SetValue(10000);
  const size_t n = w.m.progressPaints.size() - before;
  EXPECT_GE(n, 100u);
  EXPECT_LE(n, 103u);
  EXPECT_EQ(w.m.progressPaints.back().Text, "100 %");
  // 1586 is the 1646-twip control less 2 pixels of 15 twips on each side.
  EXPECT_EQ(w.m.progressPaints.back().Bar.Width, 1586);
}

TEST(CheckWindow, FinishEnablesExitAndShowsTheErrorList) {
  Window w(false, false);
  // Each of the three is a separate call, because ArrangeControls left the button disabled and the
  // window hidden.
  w.f.EnableExit();
  w.f.Show();
  w.f.ShowErrorList();
  EXPECT_TRUE(w.m.enabled[Control::ExitButton]);
  EXPECT_TRUE(w.m.checkWindowShown);
  EXPECT_TRUE(w.m.visible[Control::ErrorsList]);
}

}  // namespace
}  // namespace ordovan::ui
