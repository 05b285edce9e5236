#include "components/Registration.h"

#include "core/Run.h"
#include "core/Text.h"

namespace ordovan {

namespace {

constexpr const char* kExeSelfRegister = "$(ExeSelfRegister)";
constexpr const char* kTlbRegister = "$(TLBRegister)";
constexpr const char* kDllSelfRegister = "$(DLLSelfRegister)";

// The toolkit answers with the system's error code.
bool IsAccessDenied(int16_t result) { return result == static_cast<int16_t>(kErrorAccessDenied); }

// The user may not register DLLs: nothing of the run makes sense after
// that. The user is told when the line is reported.
RunEnd RefuseForRights(PassLine& line) {
  line.outcome.refusedForRights = true;
  return RunEnd{Handover::End, 0};
}

RegistrationCall& Record(PassLine& line, RegistrationKind kind, bool verification, int32_t result) {
  line.outcome.registrations.push_back({kind, verification, result});
  return line.outcome.registrations.back();
}

// A registration writes the machine's registry: it waits for another
// run's repair. After such a wait it is still due (the file is in place);
// when the wait ran out it is left out.
bool MayRegister(Run& run) { return OpenWriteGate(run) != WriteGate::Stop; }

}  // namespace

Ending RegisterComponent(Run& run, PassLine& line) {
  const std::string& kind = line.fields.Register;
  if ((kind == kExeSelfRegister || kind == kTlbRegister || kind == kDllSelfRegister) &&
      !MayRegister(run))
    return std::nullopt;

  if (kind.empty()) {
    // A plain copy: reported as such.
    line.reported = true;
  } else if (kind == kExeSelfRegister) {
    const bool started =
        run.platform.processes.Start(Quoted(line.targetPath) + " /REGSERVER", ShowState::Hidden);
    Record(line, RegistrationKind::ExeServer, false, started ? 0 : 1).reported = true;
    line.reported = true;
  } else if (kind == kTlbRegister) {
    const int16_t result = run.platform.toolkit.RegisterTLB(line.targetPath);
    RegistrationCall& call = Record(line, RegistrationKind::TypeLibrary, false, result);
    if (IsAccessDenied(result)) {
      if (Ending ending = RightsFailure(run)) return ending;
    }
    call.reported = true;
    line.reported = true;
  } else if (kind == kDllSelfRegister) {
    const int16_t result = run.platform.toolkit.DLLSelfRegister(line.targetPath);
    RegistrationCall& call = Record(line, RegistrationKind::ComServer, false, result);
    if (IsAccessDenied(result)) {
      if (Ending ending = RightsFailure(run)) return ending;
      return RefuseForRights(line);
    }
    call.reported = true;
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
    RegistrationCall& call = Record(line, RegistrationKind::TypeLibrary, true, result);
    if (IsAccessDenied(result)) {
      if (Ending ending = RightsFailure(run)) return ending;
    }
    call.reported = !line.reported;
  } else if (kind == kDllSelfRegister) {
    const int16_t result = run.platform.toolkit.DLLSelfRegister(line.targetPath);
    RegistrationCall& call = Record(line, RegistrationKind::ComServer, true, result);
    if (IsAccessDenied(result)) {
      if (Ending ending = RightsFailure(run)) return ending;
    }
    if (line.reported) return std::nullopt;
    if (IsAccessDenied(result)) return RefuseForRights(line);
    call.reported = true;
  }
  return std::nullopt;
}

bool LoadsTheInstalledFile(const std::string& kind) {
  return kind == kExeSelfRegister || kind == kTlbRegister || kind == kDllSelfRegister;
}

}  // namespace ordovan
