#include "core/RunLog.h"

#include <cstdio>

#include "core/Paths.h"
#include "core/Run.h"
#include "core/Texts.h"

namespace ordovan {

std::string FormatStamp(const LocalTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d.%02d.%02d %02d:%02d:%02d", static_cast<int>(t.Year),
                static_cast<int>(t.Month), static_cast<int>(t.Day), static_cast<int>(t.Hour),
                static_cast<int>(t.Minute), static_cast<int>(t.Second));
  return buf;
}

void WriteLog(Run& run, const std::string& sLogName, const std::string& sText) {
  if (!LogIsOn(run.st)) return;
  // A failed write loses the line and nothing else.
  run.pf.files.AppendLine(JoinPath(run.ProgramFolder(), "install\\" + sLogName + ".DBG"),
                          FormatStamp(run.pf.system.Now()) + " - " + sText);
}

void WriteLog(Run& run, const std::string& sText) { WriteLog(run, LogName, sText); }

bool LogIsOn(const RunState& st) { return st.Verbose || st.Unattended; }

void WriteRunHeader(Run& run) {
  WriteLog(run, run.A(tx::HeaderRule));
  WriteLog(run, run.A(tx::HeaderStart) + FormatStamp(run.pf.system.Now()));
  WriteLog(run, run.A(tx::HeaderDash));
  const auto v = run.pf.system.OwnVersion();
  if (v && v->size() >= 3)
    WriteLog(run, "ORDOVAN (" + std::to_string((*v)[0]) + "." + std::to_string((*v)[1]) + "." +
                      std::to_string((*v)[2]) + ")");
}

void WriteClosingBlock(Run& run) {
  const RunState& st = run.st;
  WriteLog(run, run.A(tx::ClosingDash));
  WriteLog(run, run.A(tx::CopyErrors) + std::to_string(st.CopyErrorCount));
  WriteLog(run, run.A(tx::ProtectedFiles) + std::to_string(st.ProtectedFileCount));
  WriteLog(run, run.A(tx::TlbErrors) + std::to_string(st.TlbErrorCount));
  WriteLog(run, run.A(tx::DllErrors) + std::to_string(st.DllErrorCount));
  WriteLog(run, run.A(tx::ClosingDash));
  WriteLog(run, run.A(tx::ClosingEnd) + FormatStamp(run.pf.system.Now()));
  WriteLog(run, run.A(tx::ClosingRule));
  WriteLog(run, "");
}

}  // namespace ordovan
