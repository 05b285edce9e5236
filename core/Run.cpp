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
  run.pf.processes.EndProcess(nCode);
  // [[noreturn]] on a virtual function binds no override. A port whose
  // EndProcess came back would let the run go on past the point where it
  // was meant to end (past a refused KOZPONT.DEF, say): stop here instead.
  std::abort();
}

bool IsNT(Run& run) {
  OsVersionRecord v;
  return run.pf.system.GetVersionExA(v) && v.PlatformId == 2;
}

void TraceIgnored(Run& run, const std::string& sWhat) {
  run.pf.system.DebugTrace("ORDOVAN: " + sWhat + " (ignored)");
}

}  // namespace ordovan
