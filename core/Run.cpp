#include "core/Run.h"

#include <cstdio>

#include "core/RunLog.h"
#include "core/Text.h"
#include "core/Texts.h"

namespace ordovan {

const std::string& Run::Text(tx::Id id) {
  std::optional<std::string>& text = converted_[id];
  if (!text) text = platform.machine.Utf8ToAnsi(tx::Utf8(id));
  return *text;
}

int32_t UnattendedExitStatus(const Run& run, int32_t code) {
  const RunTally& tally = run.tally;
  // A deployment tool that cannot read the log learns that first.
  if (tally.LogUnwritable()) return kExitLogFailed;
  if (run.anotherInstanceRunning || run.repairLock.TimedOut()) return kExitAnotherRepairRunning;
  if (code >= 200 || tally.ErrorReported() || tally.UnattendedError() || tally.CopyErrors() > 0 ||
      tally.TypeLibraryErrors() > 0 || tally.DllErrors() > 0 || tally.FailedWrites() > 0)
    return kExitFatalError;
  if (tally.RestartNeeded()) return kExitRestartRequired;
  return 0;
}

Ending RightsFailure(Run& run) {
  // Unattended, no one is asked: what lacked the rights stays undone.
  if (run.setup.Unattended) run.tally.WriteFailed();
  // Moved out first: whatever the request leads to, it is never made twice.
  std::function<Ending()> request = std::move(run.rightsRequest);
  run.rightsRequest = nullptr;
  if (!request) return std::nullopt;
  // The elevated instance repairs the same installation: it needs the lock.
  run.repairLock.Release();
  return request();
}

namespace {

std::string ReadRepairLockName(Run& run) {
  // One installation, one lock, however its folder is spelled: the
  // folder's identity where the system gives one, else its letters,
  // folded as Windows folds them. A mutex name may not hold "\": either
  // goes in as a hash.
  std::string key;
  const OsCode os = run.setup.Os;
  if (os != OsCode::Win95 && os != OsCode::Win98 && os != OsCode::WinMe) {
    const std::string identity = run.platform.machine.FolderIdentity(run.setup.Paths.ProgramFolder);
    if (!identity.empty()) key = "ID:" + identity;
  }
  if (key.empty()) key = UpperCp1250(run.setup.Paths.ProgramFolder);
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (char c : key) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llX", static_cast<unsigned long long>(hash));
  // The older systems know only the plain name.
  std::string name =
      std::string(HasSessions(run.setup.Os) ? "Global\\" : "") + "ORDOVAN-REPAIR-" + hex;
  run.platform.machine.DebugTrace("ORDOVAN: repair lock " + name);
  return name;
}

}  // namespace

std::string RepairLockName(Run& run) {
  return run.repairLock.Name([&run] { return ReadRepairLockName(run); });
}

WriteGate OpenWriteGate(Run& run) {
  const RepairLock::Passage passage = run.repairLock.Open([&run] { return ReadRepairLockName(run); });
  if (passage.timedOutNow) {
    run.tally.ErrorWasReported();
    // A run that gives up says so in its log, also a quick one, and in
    // the check window's error list.
    BecomeVerbose(run);
    WriteLog(run, run.Text(tx::RepairLockTimedOut));
    run.Window().SendMessage("", "", run.Text(tx::RepairLockTimedOut).substr(2));
  }
  // The system has no such object for this process: write as before.
  if (passage.noLock) TraceIgnored(run, "no repair lock");
  return passage.gate;
}

Ending RightsFailureIfDenied(Run& run, uint32_t error) {
  if (error != kErrorAccessDenied) return std::nullopt;
  return RightsFailure(run);
}

namespace {
constexpr int32_t kHandoverTag = 0x4F520000;  // "OR"
constexpr int32_t kHandoverTagMask = 0x7FFF0000;
}  // namespace

int32_t EncodeHandover(Handover what, int32_t code) {
  return kHandoverTag | (static_cast<int32_t>(what) << 12) | (code & 0xFFF);
}

bool DecodeHandover(int32_t status, Handover& what, int32_t& code) {
  if ((status & kHandoverTagMask) != kHandoverTag) return false;
  const int32_t kind = (status >> 12) & 0xF;
  if (kind < 1 || kind > 3) return false;
  what = static_cast<Handover>(kind);
  code = status & 0xFFF;
  return true;
}

std::unique_ptr<FileHold> HoldStoredCopy(Run& run, const std::string& path) {
  if (!run.raisedRights) return nullptr;
  std::unique_ptr<FileHold> hold = run.platform.security.HoldAgainstChange(path);
  if (!hold) {
    TraceIgnored(run, "stored copy not held: " + path);
    return hold;
  }
  // What is held must be the file that was checked, not one a link on the
  // way leads to now.
  const std::string held = hold->HeldPath();
  if (!held.empty() && UpperCp1250(held) != UpperCp1250(path) && run.untrusted)
    run.untrusted("the stored copy is not what was checked: " + path + " is " + held);
  return hold;
}

void ReportFailedWrite(Run& run, const std::string& what, uint32_t error) {
  run.tally.WriteFailed();
  if (!run.setup.Unattended) return;
  WriteLog(run, "! " + run.Text(tx::WriteFailed) + what + ErrorReason(run, error));
}

std::string ErrorReason(Run& run, uint32_t error) {
  if (error == 0) return "";
  std::string reason = " (" + run.Text(tx::ErrorCode) + std::to_string(error);
  switch (error) {
    case kErrorFileNotFound:
    case kErrorPathNotFound:
      reason += ", " + run.Text(tx::ReasonNotFound);
      break;
    case kErrorAccessDenied:
      reason += ", " + run.Text(tx::ReasonAccessDenied);
      break;
    case kErrorSharingViolation:
    case kErrorLockViolation:
    case kErrorUserMappedFile:
      reason += ", " + run.Text(tx::ReasonInUse);
      break;
    case kErrorDiskFull:
    case kErrorHandleDiskFull:
      reason += ", " + run.Text(tx::ReasonDiskFull);
      break;
    default:
      break;
  }
  return reason + ")";
}

void TraceIgnored(Run& run, const std::string& what) {
  run.platform.machine.DebugTrace("ORDOVAN: " + what + " (ignored)");
}

}  // namespace ordovan
