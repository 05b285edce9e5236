#include "core/Run.h"

#include <cstdlib>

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

void EndProgram(Run& run, int32_t nCode) {
  if (run.elevatedInstance) EndWithHandover(run, Handover::End, nCode);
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
  if (request) request();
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
