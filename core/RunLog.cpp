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

void WriteLog(Run& run, const std::string& text) {
  if (!LogIsOn(run.state)) return;
  // A failed write loses the line and nothing else.
  run.platform.files.AppendLine(JoinPath(run.ProgramFolder(), "install\\ordlog.DBG"),
                                FormatStamp(run.platform.system.Now()) + " - " + text);
}

bool LogIsOn(const RunState& st) { return st.Verbose || st.Unattended; }

void WriteRunHeader(Run& run) {
  WriteLog(run, run.Text(tx::HeaderRule));
  WriteLog(run, run.Text(tx::HeaderStart) + FormatStamp(run.platform.system.Now()));
  WriteLog(run, run.Text(tx::HeaderDash));
  const auto v = run.platform.system.OwnVersion();
  if (v && v->size() >= 3)
    WriteLog(run, "ORDOVAN (" + std::to_string((*v)[0]) + "." + std::to_string((*v)[1]) + "." +
                      std::to_string((*v)[2]) + ")");
}

void WriteClosingBlock(Run& run) {
  const RunState& st = run.state;
  WriteLog(run, run.Text(tx::ClosingDash));
  WriteLog(run, run.Text(tx::CopyErrors) + std::to_string(st.CopyErrorCount));
  WriteLog(run, run.Text(tx::ProtectedFiles) + std::to_string(st.ProtectedFileCount));
  WriteLog(run, run.Text(tx::TlbErrors) + std::to_string(st.TlbErrorCount));
  WriteLog(run, run.Text(tx::DllErrors) + std::to_string(st.DllErrorCount));
  WriteLog(run, run.Text(tx::ClosingDash));
  WriteLog(run, run.Text(tx::ClosingEnd) + FormatStamp(run.platform.system.Now()));
  WriteLog(run, run.Text(tx::ClosingRule));
  WriteLog(run, "");
}

}  // namespace ordovan
