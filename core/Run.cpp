#include "core/Run.h"

#include <cstdio>
#include <cstdlib>

#include "core/RunLog.h"
#include "core/Text.h"
#include "core/Texts.h"

namespace ordovan {

const std::string& Run::A(const char* utf8) {
  auto it = converted_.find(utf8);
  if (it == converted_.end()) it = converted_.emplace(utf8, pf.system.Utf8ToAnsi(utf8)).first;
  return it->second;
}

std::string Run::ProgramFolder() {
  std::string module = pf.system.ModulePath();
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
  if (run.st.Unattended) {
    nCode = UnattendedExitStatus(run.st, nCode);
    WriteLog(run, run.A(tx::ExitStatus) + std::to_string(nCode));
  }
  run.pf.processes.EndProcess(nCode);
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
  // Windows 2000 (code 5), XP (6) and the later systems (0) know sessions
  // and their "Global\\" names; the older ones only the plain name.
  const std::string& os = run.st.OsCode;
  const bool sessions = os == "5" || os == "6" || os == "0";
  return std::string(sessions ? "Global\\" : "") + "ORDOVAN-REPAIR-" + hex;
}

WriteGate OpenWriteGate(Run& run) {
  if (run.st.RepairLockTimedOut) return WriteGate::Stop;
  if (run.repairLockHeld || run.repairLockUnavailable) return WriteGate::Go;
  switch (run.pf.system.AcquireRepairLock(RepairLockName(run), run.st.RepairLockTimeoutMs)) {
    case LockResult::Acquired:
      run.repairLockHeld = true;
      return WriteGate::Go;
    case LockResult::AcquiredAfterWait:
      run.repairLockHeld = true;
      return WriteGate::Redo;
    case LockResult::TimedOut:
      run.st.RepairLockTimedOut = true;
      run.st.ErrorReported = true;
      // A run that gives up says so in its log, also a quick one.
      if (!run.st.Verbose) {
        const bool logging = LogIsOn(run.st);  // an unattended run logs already
        run.st.Verbose = true;
        if (!logging) WriteRunHeader(run);
      }
      WriteLog(run, run.A(tx::RepairLockTimedOut));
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
  run.pf.system.ReleaseRepairLock();
  run.repairLockHeld = false;
}

void RightsFailureIfDenied(Run& run) {
  if (run.pf.files.LastError() == kErrorAccessDenied) RightsFailure(run);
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
  run.pf.processes.EndProcess(EncodeHandover(what, nCode));
  std::abort();
}

std::unique_ptr<FileHold> HoldStoredCopy(Run& run, const std::string& sPath) {
  if (!run.raisedRights) return nullptr;
  std::unique_ptr<FileHold> hold = run.pf.system.HoldAgainstChange(sPath);
  if (!hold) TraceIgnored(run, "stored copy not held: " + sPath);
  return hold;
}

bool IsNT(Run& run) {
  OsVersionRecord v;
  return run.pf.system.GetVersionExA(v) && v.PlatformId == 2;
}

void TraceIgnored(Run& run, const std::string& sWhat) {
  run.pf.system.DebugTrace("ORDOVAN: " + sWhat + " (ignored)");
}

}  // namespace ordovan
