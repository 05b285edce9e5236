/*
 * Writes the run log: each line gets a local-time stamp and is appended only when the run is
 * verbose or unattended. When an unattended run's append fails, MoveLogAside marks the log
 * unwritable once. From then on, every line goes to ordlog.DBG in the system's temporary folder.
 * An interactive run just loses the failed line. The header and closing block are plain sequences
 * of such lines.
 */
#include "core/RunLog.h"

#include <cstdio>

#include "core/Paths.h"
#include "core/Run.h"
#include "core/Texts.h"

namespace ordovan {

std::string FormatStamp(const LocalTime& t) {
  char buf[32];
  // Each field is zero-padded, so 5 May at 9:07:03 gives "…05.05 09:07:03", 19 characters within
  // the 32-byte buffer.
  std::snprintf(buf, sizeof buf, "%04d.%02d.%02d %02d:%02d:%02d", static_cast<int>(t.Year),
                static_cast<int>(t.Month), static_cast<int>(t.Day), static_cast<int>(t.Hour),
                static_cast<int>(t.Minute), static_cast<int>(t.Second));
  return buf;
}

namespace {

// The log an unattended run can still write: one in the system's temporary
// folder, headed by why. A debugger trace names both; a deployment tool
// learns it from the exit status. Nothing else of the run changes.
void MoveLogAside(Run& run, const std::string& log, uint32_t error) {
  run.tally.LogFoundUnwritable();
  const std::string temp = run.platform.machine.TempFolder();
  // With no temporary folder, fallbackLog stays empty: the trace says "nowhere" and later lines
  // are dropped.
  if (!temp.empty()) run.fallbackLog = JoinPath(temp, "ordlog.DBG");
  run.platform.machine.DebugTrace("ORDOVAN: run log cannot be written: " + log + " (error " +
                                 std::to_string(error) + "); the log goes to " +
                                 (run.fallbackLog.empty() ? "nowhere" : run.fallbackLog));
  if (!run.fallbackLog.empty())
    run.platform.files.AppendLine(run.fallbackLog, FormatStamp(run.platform.clock.Now()) + " - ! " +
                                                       run.Text(tx::LogUnwritable) + log +
                                                       ErrorReason(run, error));
}

}  // namespace

void WriteLog(Run& run, const std::string& text) {
  if (!LogIsOn(run)) return;
  const std::string line = FormatStamp(run.platform.clock.Now()) + " - " + text;
  // Once the log has been found unwritable, it is never tried again; lines go straight to the
  // fallback.
  if (!run.tally.LogUnwritable()) {
    const std::string& log = run.setup.Paths.RunLog;
    const FileDone appended = run.platform.files.AppendLine(log, line);
    if (appended) return;
    // Interactively, a failed write loses the line and nothing else.
    if (!run.setup.Unattended) return;
    MoveLogAside(run, log, appended.error);
  }
  // This is reached only after the primary log was given up, either earlier or just now.
  if (!run.fallbackLog.empty()) run.platform.files.AppendLine(run.fallbackLog, line);
}

bool LogIsOn(const Run& run) { return run.state.Verbose || run.setup.Unattended; }

void WriteRunHeader(Run& run) {
  WriteLog(run, run.Text(tx::HeaderRule));
  WriteLog(run, run.Text(tx::HeaderStart) + FormatStamp(run.platform.clock.Now()));
  WriteLog(run, run.Text(tx::HeaderDash));
  const auto v = run.platform.machine.OwnVersion();
  // The version line is written only when the version has at least three parts, and only the first
  // three are printed.
  if (v && v->size() >= 3)
    WriteLog(run, "ORDOVAN (" + std::to_string((*v)[0]) + "." + std::to_string((*v)[1]) + "." +
                      std::to_string((*v)[2]) + ")");
}

void WriteClosingBlock(Run& run) {
  const RunTally& tally = run.tally;
  WriteLog(run, run.Text(tx::ClosingDash));
  WriteLog(run, run.Text(tx::CopyErrors) + std::to_string(tally.CopyErrors()));
  WriteLog(run, run.Text(tx::ProtectedFiles) + std::to_string(tally.ProtectedFiles()));
  WriteLog(run, run.Text(tx::TlbErrors) + std::to_string(tally.TypeLibraryErrors()));
  WriteLog(run, run.Text(tx::DllErrors) + std::to_string(tally.DllErrors()));
  WriteLog(run, run.Text(tx::ClosingDash));
  WriteLog(run, run.Text(tx::ClosingEnd) + FormatStamp(run.platform.clock.Now()));
  WriteLog(run, run.Text(tx::ClosingRule));
  WriteLog(run, "");
}

void BecomeVerbose(Run& run) {
  if (run.state.Verbose) return;
  // An unattended run has logged its header already.
  const bool logging = LogIsOn(run);
  run.state.Verbose = true;
  if (!logging) WriteRunHeader(run);
}

}  // namespace ordovan
