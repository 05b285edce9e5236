// One run of the program: its state, the machine it runs on, and the check
// window it reports into.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/OsCode.h"
#include "core/RepairLock.h"
#include "core/RunSetup.h"
#include "core/RunTally.h"
#include "core/Texts.h"
#include "platform/Ports.h"

namespace ordovan {

// What changes in a run besides its setup, its tally and its repair lock.
struct RunState {
  // The run logs and shows its work in detail: as the switches set it
  // (RunSetup::Verbose), raised later by BecomeVerbose (core/RunLog).
  bool Verbose = false;
  // A verbose or failed check of an unchanged list showed its outcome in a
  // box: then the finish does not start the main program.
  bool MainProgramWithheld = false;
};

// What an elevated instance tells the instance waiting for it, packed into
// its exit status: the finish to carry out, and the exit code to end with.
// The tag keeps a crash's status from reading as an answer.
enum class Handover { End = 1, StartMain = 2, Restart = 3 };
int32_t EncodeHandover(Handover what, int32_t code);
// False when the status is no handover code.
bool DecodeHandover(int32_t status, Handover& what, int32_t& code);

// A run that ends before its finish: what the start-up carries out then
// (the finish an elevated instance handed back, or the plain end) and the
// exit code. A step that must end the run returns it, its callers pass it
// up, and only the start-up ends the process.
struct RunEnd {
  Handover finish = Handover::End;
  int32_t code = 0;
};
// Empty: the run goes on.
using Ending = std::optional<RunEnd>;

// The check window as the run sees it. The user interface
// implements it; the subsystems report through it without knowing how it
// is drawn.
class CheckWindow {
 public:
  virtual ~CheckWindow() = default;
  // Load event: measures the screen and loads the progress control. Runs once.
  virtual void Load() = 0;
  // Caption and layout for the run's mode; disables the exit button.
  virtual void ArrangeControls() = 0;
  // Adds " " + text to the lists named by the non-empty arguments.
  virtual void SendMessage(const std::string& message, const std::string& operation,
                           const std::string& error) = 0;
  // For the byte check: adds " " + name to the check list, selects it and
  // repaints the whole window.
  virtual void AddCheckEntry(const std::string& name) = 0;
  virtual void RepaintList(Control list) = 0;
  virtual void Repaint() = 0;
  // The progress control of the byte check.
  virtual void SetProgressMax(double max) = 0;
  virtual void SetProgressValue(double value) = 0;
  // The finish: enable the exit button, show the window, show the error list.
  virtual void EnableExit() = 0;
  virtual void Show() = 0;
  virtual void ShowErrorList() = 0;
};

class Run {
  // Filled in by Prepare only; everyone reads it through setup.
  RunSetup setup_;

 public:
  explicit Run(Platform& machine) : platform(machine), repairLock(machine.locks) {}
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  Platform& platform;
  // What the run learned before its work (core/RunSetup.h).
  const RunSetup& setup = setup_;
  // What the run found out and counted.
  RunTally tally;
  RunState state;

  // The start-up fills the setup in while it prepares the run, each part
  // when it learns it: the product's paths (startup/Session.h), the
  // unattended switch and the Windows version, the switches, the central
  // definition, the folders. Nothing changes it afterwards. The lint's
  // simulated run and the tests set theirs up the same way.
  void Prepare(const std::function<void(RunSetup&)>& fill) { fill(setup_); }

  // A program text (core/Texts.h) in the machine's ANSI code page. Each
  // text is converted once.
  const std::string& Text(tx::Id id);

  // The folder of the running program (setup.Paths.ProgramFolder).
  const std::string& ProgramFolder() const { return setup.Paths.ProgramFolder; }

  // The check window; the one who builds the run attaches it before the
  // run reports anything.
  void AttachCheckWindow(CheckWindow& window) { window_ = &window; }
  CheckWindow& Window() { return *window_; }

  // Administrator rights on Windows Vista and later. The start-up sets the
  // request up when this run may ask for rights; the first step that meets
  // a failure only rights explain calls RightsFailure, which uses it once.
  std::function<Ending()> rightsRequest;
  // This instance was started elevated by a waiting instance: it never
  // asks, never starts the main program, and ends with a handover code.
  bool elevatedInstance = false;
  // The run has administrator rights on Vista and later (an elevated
  // instance, or an elevated or full token): it holds each stored copy
  // against change while it copies and registers it.
  bool raisedRights = false;

  // The repair lock of this installation; every write passes its gate
  // (OpenWriteGate).
  RepairLock repairLock;
  // Another instance of this program was running when this one started:
  // this one ended at once.
  bool anotherInstanceRunning = false;
  // Folders (upper case) already rid of an earlier run's temporary files.
  std::set<std::string> foldersSwept;
  // Where an unattended run's log goes once install\ordlog.DBG refused a
  // line (in the system's temporary folder); empty before.
  std::string fallbackLog;

  // A run with raised rights found a folder it is about to write into, or
  // a file it is about to use, no longer the one it checked. Set up by the
  // start-up: the elevated instance refuses to go on, a run that had its
  // rights from the start goes on and says so.
  std::function<void(const std::string& path)> untrusted;
  // What the elevated instance keeps open for its whole run, so that the
  // folders it checked cannot be renamed, deleted or re-pointed.
  std::vector<std::unique_ptr<FileHold>> trustHolds;
  // The owner number in this run's temporary names, once it has a mark
  // (core/SafeFiles), and the count of names it made.
  std::optional<uint32_t> tempOwner;
  uint32_t tempNames = 0;

 private:
  std::array<std::optional<std::string>, tx::Count> converted_;
  CheckWindow* window_ = nullptr;
};

// The exit status of an unattended run, in the codes deployment tools read
// (those of Windows Installer): 0 done, 3010 done but a restart is needed,
// 1603 an error was reported or a write did not happen, 1618 another
// instance or another repair held the installation, 1622 the run log could
// not be written. code is what the interactive run would end with (200 and
// up: the preparation failed).
inline constexpr int32_t kExitRestartRequired = 3010;
inline constexpr int32_t kExitFatalError = 1603;
inline constexpr int32_t kExitAnotherRepairRunning = 1618;
inline constexpr int32_t kExitLogFailed = 1622;
int32_t UnattendedExitStatus(const Run& run, int32_t code);

// A step met an access-denied failure that only missing administrator
// rights explain. When this run may still ask, it asks now. After an
// elevated instance did the run, the answer is the end of this run, which
// the step passes up to the start-up. Otherwise (no request possible,
// declined, failed to start) it is empty and the step goes on as without
// rights.
[[nodiscard]] Ending RightsFailure(Run& run);
// RightsFailure when a call failed with access denied (error: the code it
// returned).
[[nodiscard]] Ending RightsFailureIfDenied(Run& run, uint32_t error);


// Every step that writes into the installation (the marker list, the
// shortcuts, the uninstall entry, a replacement, a registration, the
// restart marker) passes the repair lock's gate first (see WriteGate). A
// wait that runs out is said in the log, also a quick run's, and in the
// check window's error list, and counts as a reported error.
WriteGate OpenWriteGate(Run& run);
// The name of the repair lock: one per installation, machine-wide
// ("Global\" on Windows 2000 and later, across terminal-server sessions),
// named after the program folder's identity so that every spelling of the
// folder meets the same lock; after its spelling where the identity cannot
// be read (Windows 9x). Read once, at the first write.
std::string RepairLockName(Run& run);
// In a run with raised rights, holds the stored copy open so that no one
// can write, delete or rename it until the hold is dropped; null otherwise.
std::unique_ptr<FileHold> HoldStoredCopy(Run& run, const std::string& path);

// A write of the run that did not happen (what: the file, the shortcut,
// the registry value; error: the system's code, 0 when unknown). Counted
// for the unattended exit status and, in an unattended run, logged with
// "! " and its reason; an interactive run's log stays as it was.
void ReportFailedWrite(Run& run, const std::string& what, uint32_t error);
// " (hibakód: N, reason)" for the system's error code; empty for 0.
std::string ErrorReason(Run& run, uint32_t error);

// A note for a debugger (OutputDebugString), never for the run log: where
// the program deliberately goes on past an error.
void TraceIgnored(Run& run, const std::string& what);

}  // namespace ordovan
