/*
 * Turns what the pass recorded of one line into the check window's entries
 * (run.Window().SendMessage), run-log lines (WriteLog) and error boxes, reading the PassLine and
 * its LineOutcome and changing neither. The window call always gets the file name first. In this
 * file its third text is non-empty only for a failed registration or a missing stored copy. Type
 * libraries and DLL/OCX servers share ReportResult and differ only by the RegistrationTexts table
 * picked for their kind.
 */
#include "components/LineReport.h"

#include <string>

#include "core/Run.h"
#include "core/RunLog.h"
#include "core/Texts.h"

namespace ordovan {

namespace {

// How the report of one kind of registration reads: its list entries, and
// its log texts after a copy and as the verification.
struct RegistrationTexts {
  tx::Id listOk;
  tx::Id listFailed;
  tx::Id logOk;
  tx::Id logFailed;
  tx::Id verifyOk;
  tx::Id verifyFailed;
  // True only in the servers' table. Type libraries log the bare name.
  bool logsVersion;  // the log names the file with its versions
};
constexpr RegistrationTexts kTypeLibraryTexts{tx::ListTlbOk,   tx::ListTlbFailed,     tx::LogTlbOk,
                                              tx::LogTlbFailed, tx::LogVerifyTlbOk, tx::LogVerifyTlbFailed,
                                              false};
constexpr RegistrationTexts kServerTexts{tx::ListDllOk,   tx::ListDllFailed,     tx::LogDllOk,
                                         tx::LogDllFailed, tx::LogVerifyDllOk, tx::LogVerifyDllFailed,
                                         true};

// A list entry is the name and the text, split by a tab.
std::string WithTab(Run& run, const std::string& name, tx::Id text) {
  return name + "\t" + run.Text(text);
}

// A copy that went wrong for a reason the user can act on: shown and logged.
void ReportCopyError(Run& run, const std::string& text) {
  run.platform.windows.MessageBox(text, run.Text(tx::ErrorCaption), kMbIconError);
  WriteLog(run, "! " + text);
}

// A step whose result is not reported: a plain copy, or an EXE server,
// whose outcome is never known (the server runs on its own).
void ReportWithoutResult(Run& run, const PassLine& line, tx::Id listed, tx::Id logged) {
  const std::string& name = line.fields.FileName;
  run.Window().SendMessage(name, WithTab(run, name, listed), "");
  WriteLog(run, run.Text(logged) + name);
}

void ReportResult(Run& run, const PassLine& line, const RegistrationCall& call,
                  const RegistrationTexts& texts) {
  const std::string& name = line.fields.FileName;
  // For example, "X.DLL" with the version text "-" is logged as "X.DLL(-)".
  const std::string logged = texts.logsVersion ? name + "(" + line.versionText + ")" : name;
  if (call.result == 0) {
    run.Window().SendMessage(name, WithTab(run, name, texts.listOk), "");
    // The verification has its own log texts; the list entry is the same in both phases.
    WriteLog(run, run.Text(call.verification ? texts.verifyOk : texts.logOk) + logged);
  } else {
    const std::string failed = WithTab(run, name, texts.listFailed);
    // A failure's entry goes out as both the second and the third text.
    run.Window().SendMessage(name, failed, failed);
    WriteLog(run, run.Text(call.verification ? texts.verifyFailed : texts.logFailed) + logged);
  }
}

}  // namespace

void ReportUnknownMacro(Run& run, const PassLine& line) {
  run.platform.windows.MessageBox(
      run.Text(tx::MacroUnknownLead) + line.outcome.folder + run.Text(tx::MacroUnknownTail),
      run.Text(tx::ErrorCaption), kMbIconError);
}

void ReportLook(Run& run, const PassLine& line, bool quiet) {
  const LineOutcome& out = line.outcome;
  // Reported even in the quiet look; only the missing stored copy waits for a look that is not
  // quiet.
  if (out.quietOverwriteFailed) ReportFailedWrite(run, line.targetPath, out.quietOverwriteError);
  if (quiet || !out.storedCopyMissing) return;
  // The stored copy is named by SourceName, which differs from FileName when the list line has an
  // eighth field.
  const std::string& name = line.fields.SourceName;
  WriteLog(run, run.Text(tx::SourceMissingLog) + name);
  run.Window().SendMessage("", "", name + "  \t" + run.Text(tx::NotFound));
}

void ReportUpToDate(Run& run, const PassLine& line) {
  run.Window().SendMessage(line.fields.FileName, "", "");
}

void ReportCopy(Run& run, const PassLine& line) {
  const LineOutcome& out = line.outcome;
  // The folder box and a copy problem's box are independent, so one line can show two boxes; the
  // two copy problems exclude each other.
  if (out.noFolder)
    ReportCopyError(run, run.Text(tx::NoFolderLead) + line.targetPath + run.Text(tx::NotUpdatableTail));
  if (out.copyProblem == CopyProblem::NoStoredCopy)
    ReportCopyError(run, run.Text(tx::NoFileLead) + line.fields.FileName + run.Text(tx::NotCheckableTail));
  else if (out.copyProblem == CopyProblem::CopyFailed)
    ReportCopyError(run, run.Text(tx::CopyFailedLead) + line.targetPath + run.Text(tx::NotUpdatableTail));
}

void ReportRestart(Run& run, const PassLine& line) {
  const LineOutcome& out = line.outcome;
  const bool stays = out.action == LineAction::StaysOld;
  // Nothing to log when the file was not left old and no schedule was tried.
  if (!stays && out.schedule.source.empty()) return;
  const std::string& name = line.fields.FileName;
  WriteLog(run, run.Text(stays ? tx::AlreadyRestarted : tx::RestartRequired) + name);
  WriteLog(run, name + run.Text(tx::SizeLineVer) + line.versionText + run.Text(tx::SizeLineSize) +
                    std::to_string(out.installedSize) + " - " + std::to_string(out.requiredSize) + ")");
  // A file left old was not scheduled again, so it has no schedule to log.
  if (!stays) ReportRestartSchedule(run, out.schedule);
}

void ReportRestartSchedule(Run& run, const RestartSchedule& schedule) {
  if (schedule.source.empty()) return;
  WriteLog(run, run.Text(tx::BootstrapNeeded) + schedule.source + "," + schedule.destination + ")");
  // ScheduleReplaceAtRestart fills stagedAs only on the NT family, so the staging lines below are
  // logged only there.
  if (schedule.stagedAs.empty()) return;
  WriteLog(run, run.Text(tx::BootstrapSource) + schedule.source);
  WriteLog(run, run.Text(tx::BootstrapTarget) + schedule.stagedAs);
  // Set when the delayed move was asked of the system, or when a move already pending was reused.
  if (schedule.delayedMove)
    WriteLog(run, run.Text(tx::NtMoveFileEx) + schedule.stagedAs + "," + schedule.destination);
}

void ReportRegistrations(Run& run, const PassLine& line, bool verification) {
  const LineOutcome& out = line.outcome;
  // Only the first phase reports the plain copy; a line without registration has no calls to list.
  if (!verification && line.fields.Register.empty())
    ReportWithoutResult(run, line, tx::ListCopied, tx::LogCopied);
  for (const RegistrationCall& call : out.registrations) {
    // Each phase lists only its own calls, and of those only the ones marked reported; the
    // verification leaves its calls unmarked for lines already reported.
    if (call.verification != verification || !call.reported) continue;
    switch (call.kind) {
      case RegistrationKind::ExeServer:
        // Result 1 means the server could not be started. That goes through ReportFailedWrite with
        // the command line and no system code, and the usual entry still follows.
        if (call.result != 0) ReportFailedWrite(run, line.targetPath + " /REGSERVER", 0);
        ReportWithoutResult(run, line, tx::ListExeOk, tx::LogExeOk);
        break;
      case RegistrationKind::TypeLibrary:
        ReportResult(run, line, call, kTypeLibraryTexts);
        break;
      case RegistrationKind::ComServer:
        ReportResult(run, line, call, kServerTexts);
        break;
    }
  }
  // The user may not register DLLs: nothing of the run makes sense after that.
  if (out.refusedForRights)
    run.platform.windows.MessageBox(run.Text(tx::RightsLine1) + "\r\n" + run.Text(tx::RightsLine2),
                                    run.Text(tx::RightsCaption), kMbIconError);
}

}  // namespace ordovan
