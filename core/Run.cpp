#include "core/Run.h"

#include <cstdio>
#include <cstdlib>

#include "core/RunLog.h"
#include "core/Text.h"
#include "core/Texts.h"

namespace ordovan {

const std::string& Run::Text(const char* utf8) {
  auto it = converted_.find(utf8);
  if (it == converted_.end()) it = converted_.emplace(utf8, platform.system.Utf8ToAnsi(utf8)).first;
  return it->second;
}

std::string Run::ProgramFolder() {
  std::string module = platform.system.ModulePath();
  size_t p = module.find_last_of('\\');
  if (p == std::string::npos) return module;
  std::string folder = module.substr(0, p);
  if (folder.size() == 2 && folder[1] == ':') folder += '\\';
  return folder;
}

int32_t UnattendedExitStatus(const RunState& st, int32_t nCode) {
  if (st.RepairLockTimedOut) return kExitAnotherRepairRunning;
  if (nCode >= 200 || st.ErrorReported || st.UnattendedError || st.CopyErrorCount > 0 ||
      st.TlbErrorCount > 0 || st.DllErrorCount > 0)
    return kExitFatalError;
  if (st.RestartNeeded) return kExitRestartRequired;
  return 0;
}

void EndProgram(Run& run, int32_t nCode) {
  if (run.elevatedInstance) EndWithHandover(run, Handover::End, nCode);
  if (run.state.Unattended) {
    nCode = UnattendedExitStatus(run.state, nCode);
    WriteLog(run, run.Text(tx::ExitStatus) + std::to_string(nCode));
  }
  run.platform.processes.EndProcess(nCode);
  // [[noreturn]] on a virtual function binds no override. A port whose
  // EndProcess came back would let the run go on past the point where it
  // was meant to end (past a refused KOZPONT.DEF, say): stop here instead.
  std::abort();
}

void RightsFailure(Run& run) {
  // Moved out first: whatever the request leads to, it is never made twice.
  std::function<void()> request = std::move(run.rightsRequest);
  run.rightsRequest = nullptr;
  if (!request) return;
  // The elevated instance repairs the same installation: it needs the lock.
  ReleaseRepairLock(run);
  request();
}

std::string RepairLockName(Run& run) {
  // A mutex name may not hold "\": the folder goes in as a hash of its
  // letters, folded as Windows folds them.
  const std::string folder = UpperCp1250(run.ProgramFolder());
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (char c : folder) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llX", static_cast<unsigned long long>(hash));
  // The older systems know only the plain name.
  return std::string(HasSessions(run.state.Os) ? "Global\\" : "") + "ORDOVAN-REPAIR-" + hex;
}

WriteGate OpenWriteGate(Run& run) {
  if (run.state.RepairLockTimedOut) return WriteGate::Stop;
  if (run.repairLockHeld || run.repairLockUnavailable) return WriteGate::Go;
  switch (run.platform.system.AcquireRepairLock(RepairLockName(run), run.state.RepairLockTimeoutMs)) {
    case LockResult::Acquired:
      run.repairLockHeld = true;
      return WriteGate::Go;
    case LockResult::AcquiredAfterWait:
      run.repairLockHeld = true;
      return WriteGate::Redo;
    case LockResult::TimedOut:
      run.state.RepairLockTimedOut = true;
      run.state.ErrorReported = true;
      // A run that gives up says so in its log, also a quick one.
      if (!run.state.Verbose) {
        const bool logging = LogIsOn(run.state);  // an unattended run logs already
        run.state.Verbose = true;
        if (!logging) WriteRunHeader(run);
      }
      WriteLog(run, run.Text(tx::RepairLockTimedOut));
      return WriteGate::Stop;
    case LockResult::Failed:
      break;
  }
  // No lock to be had (the system refused the object): write as before.
  run.repairLockUnavailable = true;
  TraceIgnored(run, "no repair lock");
  return WriteGate::Go;
}

void ReleaseRepairLock(Run& run) {
  if (!run.repairLockHeld) return;
  run.platform.system.ReleaseRepairLock();
  run.repairLockHeld = false;
}

void RightsFailureIfDenied(Run& run) {
  if (run.platform.files.LastError() == kErrorAccessDenied) RightsFailure(run);
}

namespace {
constexpr int32_t kHandoverTag = 0x4F520000;  // "OR"
constexpr int32_t kHandoverTagMask = 0x7FFF0000;
}  // namespace

int32_t EncodeHandover(Handover what, int32_t nCode) {
  return kHandoverTag | (static_cast<int32_t>(what) << 12) | (nCode & 0xFFF);
}

bool DecodeHandover(int32_t nStatus, Handover& what, int32_t& nCode) {
  if ((nStatus & kHandoverTagMask) != kHandoverTag) return false;
  const int32_t kind = (nStatus >> 12) & 0xF;
  if (kind < 1 || kind > 3) return false;
  what = static_cast<Handover>(kind);
  nCode = nStatus & 0xFFF;
  return true;
}

void EndWithHandover(Run& run, Handover what, int32_t nCode) {
  run.platform.processes.EndProcess(EncodeHandover(what, nCode));
  std::abort();
}

std::unique_ptr<FileHold> HoldStoredCopy(Run& run, const std::string& sPath) {
  if (!run.raisedRights) return nullptr;
  std::unique_ptr<FileHold> hold = run.platform.system.HoldAgainstChange(sPath);
  if (!hold) TraceIgnored(run, "stored copy not held: " + sPath);
  return hold;
}

void TraceIgnored(Run& run, const std::string& sWhat) {
  run.platform.system.DebugTrace("ORDOVAN: " + sWhat + " (ignored)");
}

}  // namespace ordovan
