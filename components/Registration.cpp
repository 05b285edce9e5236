// Registration of copied components, its verification in verbose runs, and
// the Windows File Protection query.
#include "components/ComponentPass.h"
#include "core/Run.h"
#include "core/RunLog.h"
#include "core/Text.h"
#include "core/Texts.h"

namespace ordovan {

namespace {

constexpr const char* kExeSelfRegister = "$(ExeSelfRegister)";
constexpr const char* kTlbRegister = "$(TLBRegister)";
constexpr const char* kDllSelfRegister = "$(DLLSelfRegister)";

std::string WithTab(Run& run, const std::string& name, const char* text) {
  return name + "\t" + run.Text(text);
}

std::string WithVersion(const PassLine& line) {
  return line.fields.sFileName + "(" + line.sVersionText + ")";
}

// The toolkit answers with the system's error code.
bool IsAccessDenied(int16_t result) { return result == static_cast<int16_t>(kErrorAccessDenied); }

// The user may not register DLLs: nothing of the run makes sense after that.
[[noreturn]] void RefuseForRights(Run& run) {
  run.platform.windows.MessageBox(run.Text(tx::RightsLine1) + "\r\n" + run.Text(tx::RightsLine2),
                            run.Text(tx::RightsCaption), kMbIconCritical);
  EndProgram(run, 0);
}

void ReportTlb(Run& run, PassLine& line, bool ok, const char* logOk, const char* logFailed) {
  const std::string& name = line.fields.sFileName;
  CheckWindow& verzio = run.Window();
  if (ok) {
    verzio.SendMessage(name, WithTab(run, name, tx::ListTlbOk), "");
    WriteLog(run, run.Text(logOk) + name);
  } else {
    const std::string failed = WithTab(run, name, tx::ListTlbFailed);
    verzio.SendMessage(name, failed, failed);
    WriteLog(run, run.Text(logFailed) + name);
    ++run.state.TlbErrorCount;
  }
}

void ReportDll(Run& run, PassLine& line, bool ok, const char* logOk, const char* logFailed) {
  const std::string& name = line.fields.sFileName;
  CheckWindow& verzio = run.Window();
  if (ok) {
    verzio.SendMessage(name, WithTab(run, name, tx::ListDllOk), "");
    WriteLog(run, run.Text(logOk) + WithVersion(line));
  } else {
    const std::string failed = WithTab(run, name, tx::ListDllFailed);
    verzio.SendMessage(name, failed, failed);
    WriteLog(run, run.Text(logFailed) + WithVersion(line));
    ++run.state.DllErrorCount;
  }
}

// A registration writes the machine's registry: it waits for another
// run's repair. After such a wait it is still due (the file is in place);
// when the wait ran out it is left out.
bool MayRegister(Run& run) { return OpenWriteGate(run) != WriteGate::Stop; }

}  // namespace

void RegisterComponent(Run& run, PassLine& line) {
  const std::string& kind = line.fields.sRegister;
  const std::string& name = line.fields.sFileName;
  CheckWindow& verzio = run.Window();
  if ((kind == kExeSelfRegister || kind == kTlbRegister || kind == kDllSelfRegister) &&
      !MayRegister(run))
    return;

  if (kind.empty()) {
    verzio.SendMessage(name, WithTab(run, name, tx::ListCopied), "");
    WriteLog(run, run.Text(tx::LogCopied) + name);
    line.bReported = true;
  } else if (kind == kExeSelfRegister) {
    // Its outcome is never known: the server runs on its own.
    run.platform.processes.Start(Quoted(line.sTargetPath) + " /REGSERVER", ShowState::Hidden);
    verzio.SendMessage(name, WithTab(run, name, tx::ListExeOk), "");
    WriteLog(run, run.Text(tx::LogExeOk) + name);
    line.bReported = true;
  } else if (kind == kTlbRegister) {
    const int16_t result = run.platform.toolkit.RegisterTLB(line.sTargetPath);
    if (IsAccessDenied(result)) RightsFailure(run);
    ReportTlb(run, line, result == 0, tx::LogTlbOk, tx::LogTlbFailed);
    line.bReported = true;
  } else if (kind == kDllSelfRegister) {
    const int16_t result = run.platform.toolkit.DLLSelfRegister(line.sTargetPath);
    if (IsAccessDenied(result)) {
      RightsFailure(run);
      RefuseForRights(run);
    }
    ReportDll(run, line, result == 0, tx::LogDllOk, tx::LogDllFailed);
    line.bReported = true;
  }
  // Any other kind: copied, and nothing to say about it.
}

void VerifyRegistration(Run& run, PassLine& line) {
  const std::string& kind = line.fields.sRegister;
  if ((kind == kTlbRegister || kind == kDllSelfRegister) && !MayRegister(run)) return;
  if (kind == kTlbRegister) {
    const int16_t result = run.platform.toolkit.RegisterTLB(line.sTargetPath);
    if (IsAccessDenied(result)) RightsFailure(run);
    if (!line.bReported)
      ReportTlb(run, line, result == 0, tx::LogVerifyTlbOk, tx::LogVerifyTlbFailed);
  } else if (kind == kDllSelfRegister) {
    const int16_t result = run.platform.toolkit.DLLSelfRegister(line.sTargetPath);
    if (IsAccessDenied(result)) RightsFailure(run);
    if (line.bReported) return;
    if (IsAccessDenied(result)) RefuseForRights(run);
    ReportDll(run, line, result == 0, tx::LogVerifyDllOk, tx::LogVerifyDllFailed);
  }
}

bool cls_WFP::SfcIsFileProtectedVB(const std::string& ProtFileName) {
  uint32_t lastError = 0;
  if (protection_.SfcIsFileProtected(ProtFileName, lastError)) return true;
  if (lastError == 2) return false;  // not found among the protected files
  throw WfpError(kErrorNumber, "SfcIsFileProtectedVB",
                 "SfcIsFileProtected returned Win32 error code " + std::to_string(lastError));
}

}  // namespace ordovan
