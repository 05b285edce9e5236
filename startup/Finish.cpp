// The end of a run: the closing block, the restart message or the start of
// the product's main program, and the branch without a component list.
#include <cmath>
#include <cstdio>

#include "core/Paths.h"
#include "core/Run.h"
#include "core/RunLog.h"
#include "core/Text.h"
#include "core/Texts.h"
#include "core/WindowsVersion.h"
#include "shell/StartMenu.h"
#include "startup/End.h"
#include "startup/Finish.h"
#include "startup/Main.h"
#include "startup/Preparation.h"

namespace ordovan {

namespace {

// A single-precision number as a plain decimal fraction (up to seven
// significant digits, no exponent, no padding), with the user's separator.
std::string PlainDecimal(float value, const std::string& separator) {
  char buf[64];
  const double v = static_cast<double>(value);
  const double magnitude = std::fabs(v);
  int decimals = 0;
  if (magnitude > 0) {
    const int digitsBefore = magnitude >= 1 ? static_cast<int>(std::floor(std::log10(magnitude))) + 1 : 0;
    decimals = 7 - digitsBefore;
    if (magnitude < 1) decimals = 7 - static_cast<int>(std::floor(std::log10(magnitude))) - 1;
    if (decimals < 0) decimals = 0;
    if (decimals > 12) decimals = 12;
  }
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s = buf;
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  const size_t dot = s.find('.');
  if (dot != std::string::npos) s = s.substr(0, dot) + separator + s.substr(dot + 1);
  return s;
}

}  // namespace

void FinishCheck(Run& run) {
  const RunSetup& setup = run.setup;
  const RunTally& tally = run.tally;
  if ((run.state.Verbose || tally.ErrorReported()) && setup.LaunchMain) {
    run.Window().EnableExit();
    run.Window().Show();
    WriteClosingBlock(run);
    if (tally.ListChanged()) {
      FinishRun(run);
      return;
    }
    // The window stays up until the box is closed, so that the lists are
    // seen; the box tells the truth about the run.
    run.Window().ShowErrorList();
    if (tally.ErrorReported()) {
      run.platform.windows.MessageBox(run.Text(tx::CheckError), run.Text(tx::ProgramTitle), kMbIconError);
    } else {
      run.platform.windows.MessageBox(run.Text(tx::CheckDone), run.Text(tx::ProgramTitle),
                                kMbIconInformation);
    }
    run.state.MainProgramWithheld = true;
    // A file staged for the next restart: the user is told to restart now.
    // After an error the window waits for its exit button, which leads to
    // the restart window.
    if (tally.RestartNeeded() && !tally.ErrorReported()) FinishRun(run);
    return;
  }
  // Every machine of a deployment keeps the counters of its run.
  if (setup.Unattended) WriteClosingBlock(run);
  FinishRun(run);
}

void FinishRun(Run& run) {
  const RunSetup& setup = run.setup;
  if (run.tally.RestartNeeded()) {
    WriteRestartMarker(run);
    if (IsNT(run)) {
      WriteLog(run, run.Text(tx::ExitNt));
      run.platform.windows.SetRestartText(run.Text(tx::RestartLead) + run.Text(tx::RestartNtTail));
    } else {
      WriteLog(run, run.Text(tx::Exit9x));
      run.platform.windows.SetRestartText(run.Text(tx::RestartLead) + run.Text(tx::Restart9xTail));
    }
    // An elevated instance hands the restart window to the waiting one.
    if (run.elevatedInstance) EndWithHandover(run, Handover::Restart, run.tally.ExitCode());
    run.platform.windows.ShowRestartWindowModal();
  } else if (!setup.MainProgram.empty() && !run.state.MainProgramWithheld && setup.LaunchMain) {
    WriteLog(run, setup.MainProgram + run.Text(tx::Starting));
    // Single precision throughout, as the start time is kept (volatile: the
    // x87 unit would otherwise keep extra digits between the steps).
    volatile float now = SecondsSinceMidnight(run.platform.clock.Now());
    volatile float elapsed = now - setup.StartTime;
    WriteLog(run, run.Text(tx::RunTime) + PlainDecimal(elapsed, run.platform.machine.DecimalSeparator()) +
                      run.Text(tx::Seconds));
    // Never elevated: the waiting instance starts it as the user.
    if (run.elevatedInstance) EndWithHandover(run, Handover::StartMain, run.tally.ExitCode());
    StartMainProgram(run);
  }
  EndProgram(run, run.tally.ExitCode());
}

void StartMainProgram(Run& run) {
  const RunSetup& st = run.setup;
  const std::string& program = st.Paths.ProgramFolder;
  run.platform.files.SetCurrentFolder(program);
  run.platform.processes.Start(
      Quoted(JoinPath(program, st.MainProgram + ".EXE")) + " " + st.LaunchParameter + ";" +
          st.CommandRest,
      ShowState::NormalFocus);
}

void RunWithoutComponentList(Run& run) {
  const RunSetup& st = run.setup;
  const std::string& program = st.Paths.ProgramFolder;
  // An elevated instance starts nothing; it can only get here when the list
  // vanished since the waiting instance looked.
  if (run.elevatedInstance) EndProgram(run, 0);
  if (FileExists(run, JoinPath(program, "..\\" + st.MainProgram + ".EXE"))) {
    const std::string parent = BaseFolderOf(program);
    run.platform.files.SetCurrentFolder(parent);
    // Lets no error out: the refresh never stops the start of the main program.
    EndIfEnding(run, RefreshShortcutsAtFinish(run));
    run.platform.files.SetCurrentFolder(parent);
    run.platform.processes.Start(Quoted(JoinPath(parent, st.MainProgram + ".exe")) + " " +
                               st.LaunchParameter + ";" + st.CommandRest,
                           ShowState::MinimizedFocus);
    EndProgram(run, 0);
  }
  run.platform.windows.MessageBox(run.Text(tx::NoListLine1) + "\r\n" + run.Text(tx::NoListLine2),
                            run.Text(tx::ErrorCaption), kMbIconError);
  EndProgram(run, 202);
}

}  // namespace ordovan
