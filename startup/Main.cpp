// Start-up of a run: instance test, operating-system gate, switches and the
// run initialisation of the check window.
#include <cstdio>

#include "core/Run.h"
#include "core/RunLog.h"
#include "core/WindowsVersion.h"
#include "core/Text.h"
#include "core/Texts.h"
#include "startup/Elevation.h"
#include "startup/End.h"
#include "startup/Finish.h"
#include "startup/Main.h"
#include "startup/Preparation.h"
#include "startup/Unattended.h"
#include "ui/WindowDesign.h"

namespace ordovan {

namespace {

// Removes every occurrence of " <switch> " from text, keeping the blank in
// front, so that two switches sharing one blank are both found.
void StripSwitch(std::string& text, const std::string& sw) {
  const std::string needle = " " + sw + " ";
  for (;;) {
    size_t p = UpperCp1250(text).find(needle);
    if (p == std::string::npos) return;
    std::string rest = text.substr(p + needle.size());
    if (rest.size() > 2048) rest.resize(2048);
    text = text.substr(0, p + 1) + rest;
  }
}

}  // namespace

float SecondsSinceMidnight(const LocalTime& t) {
  return static_cast<float>(t.Hour * 3600 + t.Minute * 60 + t.Second) +
         static_cast<float>(t.Milliseconds) / 1000.0f;
}

int32_t OsCodeOf(const OsVersionRecord& v) {
  struct Row {
    int32_t platform, major, minor, code;
  };
  static const Row rows[] = {{1, 4, 0, 1}, {1, 4, 10, 2}, {1, 4, 90, 3},
                             {2, 4, 0, 4}, {2, 5, 0, 5},  {2, 5, 1, 6}};
  for (const Row& r : rows)
    if (v.PlatformId == r.platform && v.MajorVersion == r.major && v.MinorVersion == r.minor)
      return r.code;
  return 0;
}

int32_t GetOsCode(Run& run) { return OsCodeOf(QueryWindowsVersion(run)); }

std::string ServicePackOf(const std::string& servicePackText) {
  size_t p = servicePackText.find_last_of(' ');
  if (p == std::string::npos) return servicePackText;
  return Trim(servicePackText.substr(p + 1));
}

std::string GetServicePack(Run& run) { return ServicePackOf(QueryWindowsVersion(run).ServicePackText); }

namespace {

// The number formed by the text's leading digits, 0 when there are none
// ("6a" gives 6). Not the whole-number rule: no blanks, signs or rounding.
int32_t LeadingNumber(const std::string& text) {
  int64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    if (n > 0x7FFFFFFF) return 0x7FFFFFFF;
  }
  return static_cast<int32_t>(n);
}

}  // namespace

Switches ParseSwitches(const std::string& commandLine) {
  Switches s;
  const std::string text = " " + UpperCp1250(commandLine) + " ";
  s.Req = text.find(" REQ ") != std::string::npos;
  s.R = text.find(" R ") != std::string::npos;
  s.V = text.find(" V ") != std::string::npos;
  s.H = text.find(" H ") != std::string::npos;
  std::string rest = " " + commandLine + " ";
  for (const char* sw : {"REQ", "R", "V", "H"}) StripSwitch(rest, sw);
  s.CommandRest = rest;
  return s;
}

namespace {

void TakeSwitches(RunSetup& setup, const Switches& sw) {
  setup.ReqSwitch = sw.Req;
  setup.LaunchMain = !sw.R;
  setup.Verbose = sw.V || sw.H;
  setup.FullCheck = sw.H;
  setup.CommandRest = sw.CommandRest;
}

}  // namespace

void StartRun(Run& run) {
  // The restart window is loaded with its first text right away; loading it
  // loads the check window, whose Load event measures the screen.
  run.Window().Load();
  run.platform.windows.SetRestartText(run.Text(tx::RestartLead) + run.Text(tx::RestartDefaultTail));

  const float startTime = SecondsSinceMidnight(run.platform.clock.Now());
  const Switches sw = ParseSwitches(ArgumentsOfRun(run));
  run.Prepare([&](RunSetup& setup) {
    setup.StartTime = startTime;
    TakeSwitches(setup, sw);
  });
  const RunSetup& setup = run.setup;
  run.state.Verbose = setup.Verbose;

  if (!setup.ReqSwitch && setup.LaunchMain && !setup.Verbose && !setup.FullCheck)
    ui::ShowSplash(run.platform.windows);

  run.Window().ArrangeControls();
  if (run.state.Verbose) run.Window().Show();
  WriteRunHeader(run);
  CheckInstallation(run);
}

namespace {

// Our own first words on the command line: the elevated instance's switch,
// then the unattended one (it counts only as the first word after it).
struct OwnSwitches {
  bool elevated = false;
  bool unattended = false;
};

OwnSwitches ReadOwnSwitches(std::string commandLine) {
  OwnSwitches own;
  own.elevated = TakeElevatedSwitch(commandLine);
  own.unattended = TakeUnattendedSwitch(commandLine);
  return own;
}

// Windows NT 4.0 before its Service Pack 4 is refused with a message.
bool ServicePackTooOld(Run& run) {
  if (run.setup.Os != OsCode::WinNT4) return false;
  const int32_t servicePack = LeadingNumber(GetServicePack(run));
  if (servicePack <= 0 || servicePack >= 4) return false;
  run.platform.windows.MessageBox(run.Text(tx::ServicePackLine1) + "\r\n" + run.Text(tx::ServicePackLine2),
                            run.Text(tx::ProblemCaption), kMbIconError);
  return true;
}

}  // namespace

int32_t Main(Run& run) {
  ui::HandOverDesign(run.platform.windows);
  const OwnSwitches own = ReadOwnSwitches(run.platform.machine.CommandLine());
  run.elevatedInstance = own.elevated;
  // No one could answer a window of a service in session 0, nor one on a
  // window station that no one sees (a task run whether a user is logged
  // on or not, a service of any account).
  const bool unattended = own.unattended || run.platform.machine.RunsAsSystemWithoutDesktop() ||
                          run.platform.machine.WindowStationHidden();
  run.Prepare([unattended](RunSetup& setup) { setup.Unattended = unattended; });
  // A deployment tool is told to retry rather than left waiting for ever.
  if (run.setup.Unattended) run.repairLock.SetWaitLimit(kUnattendedLockWaitMs);
  if (!run.platform.locks.TakeInstanceMark()) {
    run.anotherInstanceRunning = true;
    // A deployment tool is told to try again later.
    if (run.setup.Unattended) EndProgram(run, 0);
    return 0;
  }

  const auto os = static_cast<OsCode>(GetOsCode(run));
  run.Prepare([os](RunSetup& setup) { setup.Os = os; });
  if (ServicePackTooOld(run)) {
    if (run.setup.Unattended) EndProgram(run, 0);
    return 0;
  }

  SetUpRightsRequest(run);
  run.platform.windows.SetExitHandlers([&run] { FinishRun(run); }, [&run] { EndProgram(run, 100); });
  StartRun(run);

  if (!run.tally.ErrorReported()) EndProgram(run, 0);
  // Nobody will press the exit button: end as its click would.
  if (run.setup.Unattended) FinishRun(run);
  run.platform.windows.RunMessageLoop();
  return run.elevatedInstance ? EncodeHandover(Handover::End, run.tally.ExitCode()) : run.tally.ExitCode();
}

}  // namespace ordovan
