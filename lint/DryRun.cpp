/*
 * Replays INSTALL.LST through the real component pass on a simulated machine and records what the
 * pass did with each line. DryRun hands SimulateLine one line at a time. SimulateLine writes that
 * line as the whole list file, runs the pass, and turns the line's outcome into a DryRunStep. It
 * adds the message boxes and list entries made since a Marks snapshot, plus any registrations. The
 * machine keeps its state from line to line, so a later line sees what earlier lines copied. At
 * the end the full list text is written back.
 */
#include "lint/DryRun.h"

#include <exception>
#include <map>
#include <utility>

#include "components/ComponentPass.h"
#include "components/Versions.h"
#include "components/PathMacros.h"
#include "components/ListLine.h"
#include "core/Paths.h"
#include "core/Texts.h"
#include "lint/Text.h"

namespace ordovan::lint {

namespace {

// How far the window's output had come before a line ran.
struct Marks {
  // How many entries each list control held before the line ran.
  std::map<Control, size_t> items;
  size_t boxes = 0;
};

// Must run before RunPassOnLine, so that NoteWindowOutput reports only what this line added.
Marks Take(sim::FakeMachine& m) {
  Marks k;
  for (Control c : {Control::CheckList, Control::OperationsList, Control::ErrorsList})
    k.items[c] = m.listItems[c].size();
  k.boxes = m.messageBoxes.size();
  return k;
}

std::string Describe(Run& run, const std::string& path, bool exists) {
  if (!exists) return "missing";
  VersionInfo v;
  // A version resource is preferred; otherwise the length is shown, with 0 when the length cannot
  // be read.
  if (ReadFileVersion(run, path, v)) return "version " + v.Text;
  const auto len = run.platform.files.FileLength(path);
  return "no version resource, " + std::to_string(len.value_or(0)) + " bytes";
}

// A line for another system: the pass skips it.
bool SkipsOtherSystem(Run& run, const ComponentLine& f, DryRunStep& step) {
  if (OsMatches(f.Os, run.setup.Os)) return false;
  step.Action = "skip other system";
  step.Notes.push_back("system field " + Quote(Cp1250ToUtf8(f.Os)) + ", this machine " +
                       Quote(OsCodeText(run.setup.Os)));
  return true;
}

// The real pass over a list of this one line; the machine keeps what
// earlier lines did to it. The line's outcome; none when the pass stopped
// before it had one.
std::optional<LineOutcome> RunPassOnLine(Simulation& sim, const std::string& listPath,
                                         const std::string& text, DryRunStep& step) {
  // The pass is given only this line, ending in CRLF, so pass.lines holds at most this line's
  // outcome.
  sim.m.AddFile(listPath, text + "\r\n");
  try {
    PassResult pass = RunComponentPass(sim.run);
    // An ending is noted, but the line's outcome is still returned when the pass produced one.
    if (pass.ending)
      step.Notes.push_back("Ordovan ends here with exit status " + std::to_string(pass.ending->code));
    if (pass.lines.empty()) return std::nullopt;
    return std::move(pass.lines.front());
  } catch (const std::exception& e) {
    step.Notes.push_back(std::string("the pass stops here: ") + e.what());
  }
  return std::nullopt;
}

// The message boxes and list entries the line made.
void NoteWindowOutput(sim::FakeMachine& m, const Marks& before, DryRunStep& step) {
  for (size_t i = before.boxes; i < m.messageBoxes.size(); ++i)
    step.Notes.push_back("message box: " + Cp1250ToUtf8(m.messageBoxes[i].Text));
  const std::pair<Control, const char*> lists[] = {{Control::OperationsList, "operations list"},
                                                     {Control::ErrorsList, "error list"}};
  for (const auto& [control, name] : lists) {
    const auto& items = m.listItems[control];
    // at() finds every key, because Take filled both controls.
    for (size_t i = before.items.at(control); i < items.size(); ++i)
      step.Notes.push_back(std::string(name) + ":" + Cp1250ToUtf8(items[i]));
  }
}

// What the pass did with the line, in the words of the report.
std::string ActionOf(const LineOutcome& out) {
  // The state decides first: an unknown macro or up-to-date settles the wording. Outdated and
  // missing fall through to the action.
  switch (out.state) {
    case LineState::UnknownMacro:
      return "unreplaced macro";
    case LineState::UpToDate:
      return out.overwrittenQuietly ? "overwrite quietly (no version resource, other length)"
                                    : "up to date";
    case LineState::Outdated:
    case LineState::Missing:
      break;
  }
  switch (out.action) {
    case LineAction::StagedForRestart:
      return "replace at restart";
    case LineAction::Copied:
      return "copy";
    case LineAction::StaysOld:
      return "stays old (restart already made)";
    case LineAction::SkippedBitmap:
      return "skip bitmap (quick run)";
    case LineAction::None:
    case LineAction::NotReplaced:
    case LineAction::Stopped:
      break;
  }
  return "not replaced";
}

StepKind KindOf(const LineOutcome& out) {
  if (out.state == LineState::UnknownMacro) return StepKind::Problem;
  // A quiet overwrite changes the installed file, so it counts as a change, not as quiet.
  if (out.state == LineState::UpToDate) return out.overwrittenQuietly ? StepKind::Change : StepKind::Quiet;
  if (out.action == LineAction::None || out.action == LineAction::NotReplaced ||
      out.action == LineAction::Stopped)
    return StepKind::Problem;
  return StepKind::Change;
}

// The registrations the line made, as notes; the action says there were.
void NoteRegistrations(const LineOutcome& out, DryRunStep& step) {
  if (out.registrations.empty()) return;
  // The action gains a suffix, for example "copy + register".
  step.Action += " + register";
  const std::string target = Cp1250ToUtf8(out.target);
  for (const RegistrationCall& call : out.registrations) {
    switch (call.kind) {
      case RegistrationKind::ComServer:
        step.Notes.push_back("register: DLLSelfRegister " + target);
        break;
      case RegistrationKind::TypeLibrary:
        step.Notes.push_back("register: RegisterTLB " + target);
        break;
      case RegistrationKind::ExeServer:
        step.Notes.push_back("register: start \"" + target + "\" /REGSERVER");
        break;
    }
  }
}

// One component line through the pass on the simulated machine.
DryRunStep SimulateLine(Simulation& sim, const std::string& listPath,
                        const std::string& text, int n, DryRunResult& result) {
  Run& run = sim.run;
  ComponentLine f;
  ParseListLine(text, f);
  DryRunStep step;
  step.Line = n;
  step.FileName = Cp1250ToUtf8(f.FileName);
  // A line for another system gets no target and never reaches the pass.
  if (SkipsOtherSystem(run, f, step)) return step;
  const std::string folder = ExpandFolderMacros(run, f.Folder);
  const std::string target = folder + f.FileName;
  step.Target = Cp1250ToUtf8(target);
  // The installed state is described only when every macro was replaced; otherwise the target is
  // not a real path.
  if (folder.find("$(") == std::string::npos) {
    const std::optional<VersionInfo> want = ParseVersion(f.Version);
    step.Notes.push_back("installed: " + Describe(run, target, FileExists(run, target)) +
                         "; required: " + (want ? want->Text : "(unreadable)"));
  }
  const Marks before = Take(sim.m);
  const std::optional<LineOutcome> out = RunPassOnLine(sim, listPath, text, step);
  // Only a non-zero exit code is copied in, so a later zero does not clear an earlier failure.
  if (run.tally.ExitCode() != 0) result.ExitCode = run.tally.ExitCode();
  NoteWindowOutput(sim.m, before, step);
  if (!out) {
    step.Action = "not replaced";
    step.Kind = StepKind::Problem;
    return step;
  }
  step.Action = ActionOf(*out);
  step.Kind = KindOf(*out);
  NoteRegistrations(*out, step);
  return step;
}

}  // namespace

DryRunResult DryRun(const ProductFolder& product, const MachineDescription& machine) {
  DryRunResult result;
  const std::optional<std::string> list = product.Read(kComponentList);
  // Without a list, HasList stays false and no steps are made.
  if (!list) return result;
  result.HasList = true;

  Simulation sim(machine, product);
  const std::string listPath = JoinPath(sim.ProgramFolder(), kComponentList);
  int n = 0;
  for (const std::string& text : SplitLines(*list)) {
    ++n;
    // Empty and ";" lines make no step, but n still counts them so step.Line matches the file.
    if (text.empty() || text[0] == ';') continue;
    result.Steps.push_back(SimulateLine(sim, listPath, text, n, result));
  }
  // The full list is written back after the one-line passes.
  sim.m.AddFile(listPath, *list);
  result.RestartNeeded = sim.run.tally.RestartNeeded();
  return result;
}

}  // namespace ordovan::lint
