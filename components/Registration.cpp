#include "components/Registration.h"

#include "core/Run.h"
#include "core/RunLog.h"
#include "core/Text.h"
#include "core/Texts.h"

namespace ordovan {

namespace {

constexpr const char* kExeSelfRegister = "$(ExeSelfRegister)";
constexpr const char* kTlbRegister = "$(TLBRegister)";
constexpr const char* kDllSelfRegister = "$(DLLSelfRegister)";

// How the report of one kind of registration reads.
struct ReportKind {
  tx::Id listOk;
  tx::Id listFailed;
  bool logsVersion;  // the log names the file with its versions
};
constexpr ReportKind kTypeLibrary{tx::ListTlbOk, tx::ListTlbFailed, false};
constexpr ReportKind kServer{tx::ListDllOk, tx::ListDllFailed, true};

// The log's texts of a registration and of its verification.
struct LogTexts {
  tx::Id ok;
  tx::Id failed;
};

std::string WithTab(Run& run, const std::string& name, tx::Id text) {
  return name + "\t" + run.Text(text);
}

// The toolkit answers with the system's error code.
bool IsAccessDenied(int16_t result) { return result == static_cast<int16_t>(kErrorAccessDenied); }

// The user may not register DLLs: nothing of the run makes sense after that.
RunEnd RefuseForRights(Run& run) {
  run.platform.windows.MessageBox(run.Text(tx::RightsLine1) + "\r\n" + run.Text(tx::RightsLine2),
                                  run.Text(tx::RightsCaption), kMbIconError);
  return RunEnd{Handover::End, 0};
}

void Record(PassLine& line, RegistrationKind kind, bool verification, int32_t result) {
  line.outcome.registrations.push_back({kind, verification, result});
}

// Reports the line's last registration call; the pass counts a failure.
void ReportRegistration(Run& run, PassLine& line, const ReportKind& kind, bool ok, LogTexts log) {
  line.outcome.registrations.back().reported = true;
  const std::string& name = line.fields.FileName;
  const std::string logged =
      kind.logsVersion ? name + "(" + line.versionText + ")" : name;
  if (ok) {
    run.Window().SendMessage(name, WithTab(run, name, kind.listOk), "");
    WriteLog(run, run.Text(log.ok) + logged);
  } else {
    const std::string failed = WithTab(run, name, kind.listFailed);
    run.Window().SendMessage(name, failed, failed);
    WriteLog(run, run.Text(log.failed) + logged);
  }
}

// A registration writes the machine's registry: it waits for another
// run's repair. After such a wait it is still due (the file is in place);
// when the wait ran out it is left out.
bool MayRegister(Run& run) { return OpenWriteGate(run) != WriteGate::Stop; }

// Reports a registration that needs none: a plain copy, or an EXE server,
// whose outcome is never known (the server runs on its own).
void ReportWithoutResult(Run& run, PassLine& line, tx::Id listed, tx::Id logged) {
  const std::string& name = line.fields.FileName;
  run.Window().SendMessage(name, WithTab(run, name, listed), "");
  WriteLog(run, run.Text(logged) + name);
  line.reported = true;
}

}  // namespace

Ending RegisterComponent(Run& run, PassLine& line) {
  const std::string& kind = line.fields.Register;
  if ((kind == kExeSelfRegister || kind == kTlbRegister || kind == kDllSelfRegister) &&
      !MayRegister(run))
    return std::nullopt;

  if (kind.empty()) {
    ReportWithoutResult(run, line, tx::ListCopied, tx::LogCopied);
  } else if (kind == kExeSelfRegister) {
    const bool started =
        run.platform.processes.Start(Quoted(line.targetPath) + " /REGSERVER", ShowState::Hidden);
    Record(line, RegistrationKind::ExeServer, false, started ? 0 : 1);
    if (!started) ReportFailedWrite(run, line.targetPath + " /REGSERVER", 0);
    ReportWithoutResult(run, line, tx::ListExeOk, tx::LogExeOk);
  } else if (kind == kTlbRegister) {
    const int16_t result = run.platform.toolkit.RegisterTLB(line.targetPath);
    Record(line, RegistrationKind::TypeLibrary, false, result);
    if (IsAccessDenied(result)) {
      if (Ending ending = RightsFailure(run)) return ending;
    }
    ReportRegistration(run, line, kTypeLibrary, result == 0, {tx::LogTlbOk, tx::LogTlbFailed});
    line.reported = true;
  } else if (kind == kDllSelfRegister) {
    const int16_t result = run.platform.toolkit.DLLSelfRegister(line.targetPath);
    Record(line, RegistrationKind::ComServer, false, result);
    if (IsAccessDenied(result)) {
      if (Ending ending = RightsFailure(run)) return ending;
      return RefuseForRights(run);
    }
    ReportRegistration(run, line, kServer, result == 0, {tx::LogDllOk, tx::LogDllFailed});
    line.reported = true;
  }
  // Any other kind: copied, and nothing to say about it.
  return std::nullopt;
}

Ending VerifyRegistration(Run& run, PassLine& line) {
  const std::string& kind = line.fields.Register;
  if ((kind == kTlbRegister || kind == kDllSelfRegister) && !MayRegister(run)) return std::nullopt;
  if (kind == kTlbRegister) {
    const int16_t result = run.platform.toolkit.RegisterTLB(line.targetPath);
    Record(line, RegistrationKind::TypeLibrary, true, result);
    if (IsAccessDenied(result)) {
      if (Ending ending = RightsFailure(run)) return ending;
    }
    if (!line.reported)
      ReportRegistration(run, line, kTypeLibrary, result == 0,
                         {tx::LogVerifyTlbOk, tx::LogVerifyTlbFailed});
  } else if (kind == kDllSelfRegister) {
    const int16_t result = run.platform.toolkit.DLLSelfRegister(line.targetPath);
    Record(line, RegistrationKind::ComServer, true, result);
    if (IsAccessDenied(result)) {
      if (Ending ending = RightsFailure(run)) return ending;
    }
    if (line.reported) return std::nullopt;
    if (IsAccessDenied(result)) return RefuseForRights(run);
    ReportRegistration(run, line, kServer, result == 0,
                       {tx::LogVerifyDllOk, tx::LogVerifyDllFailed});
  }
  return std::nullopt;
}

bool LoadsTheInstalledFile(const std::string& kind) {
  return kind == kExeSelfRegister || kind == kTlbRegister || kind == kDllSelfRegister;
}

}  // namespace ordovan
