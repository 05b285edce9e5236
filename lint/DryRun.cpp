#include "lint/DryRun.h"

#include <exception>
#include <map>

#include "components/ComponentPass.h"
#include "components/Versions.h"
#include "components/PathMacros.h"
#include "components/ListLine.h"
#include "core/Paths.h"
#include "core/Texts.h"
#include "lint/Text.h"

namespace ordovan::lint {

namespace {

// What the machine had recorded before a line ran.
struct Marks {
  std::map<Control, size_t> items;
  size_t boxes = 0, moves = 0, dlls = 0, tlbs = 0, started = 0;
  std::optional<sim::FakeFile> target;
  std::string wininit;
};

Marks Take(sim::FakeMachine& m, const std::string& target, const std::string& wininit) {
  Marks k;
  for (Control c : {Control::CheckList, Control::OperationsList, Control::ErrorsList})
    k.items[c] = m.listItems[c].size();
  k.boxes = m.messageBoxes.size();
  k.moves = m.delayedMoves.size();
  k.dlls = m.dllCalls.size();
  k.tlbs = m.tlbCalls.size();
  k.started = m.started.size();
  if (const sim::FakeFile* f = m.File(target)) k.target = *f;
  if (const sim::FakeFile* f = m.File(wininit)) k.wininit = f->Content;
  return k;
}

bool SameFile(const std::optional<sim::FakeFile>& a, const sim::FakeFile* b) {
  if (!a || !b) return !a && !b;
  return a->Content == b->Content && a->VersionResource == b->VersionResource;
}

std::string Describe(Run& run, const std::string& path, bool exists) {
  if (!exists) return "missing";
  VersionInfo v;
  if (ReadFileVersion(run, path, v)) return "version " + v.Text;
  const auto len = run.platform.files.FileLength(path);
  return "no version resource, " + std::to_string(len.value_or(0)) + " bytes";
}

// A line for another system: the pass skips it.
bool SkipsOtherSystem(Run& run, const ComponentLine& f, DryRunStep& step) {
  if (OsMatches(f.Os, run.state.Os)) return false;
  step.Action = "skip other system";
  step.Notes.push_back("system field " + Quote(Cp1250ToUtf8(f.Os)) + ", this machine " +
                       Quote(OsCodeText(run.state.Os)));
  return true;
}

// The real pass over a list of this one line; the machine keeps what
// earlier lines did to it. True when the pass found the file out of date.
bool RunPassOnLine(Simulation& sim, const std::string& listPath, const std::string& text,
                   DryRunStep& step) {
  sim.m.AddFile(listPath, text + "\r\n");
  sim.run.state.ExitCode = 0;
  try {
    RunComponentPass(sim.run);
  } catch (const ProgramEnded& e) {
    step.Notes.push_back("Ordovan ends here with exit status " + std::to_string(e.code));
  } catch (const std::exception& e) {
    step.Notes.push_back(std::string("the pass stops here: ") + e.what());
  }
  return sim.run.state.ExitCode != 0;
}

// The message boxes and list entries the line made.
void NoteWindowOutput(sim::FakeMachine& m, const Marks& before, DryRunStep& step) {
  for (size_t i = before.boxes; i < m.messageBoxes.size(); ++i)
    step.Notes.push_back("message box: " + Cp1250ToUtf8(m.messageBoxes[i].Text));
  const char* lists[] = {"operations list", "error list"};
  int li = 0;
  for (Control c : {Control::OperationsList, Control::ErrorsList}) {
    const auto& items = m.listItems[c];
    for (size_t i = before.items.at(c); i < items.size(); ++i)
      step.Notes.push_back(std::string(lists[li]) + ":" + Cp1250ToUtf8(items[i]));
    ++li;
  }
}

// What the pass did with the target, told by what changed on the machine.
std::string ActionOf(Simulation& sim, const Marks& before, const std::string& target,
                     const std::string& wininit, bool needsUpdate) {
  sim::FakeMachine& m = sim.m;
  Run& run = sim.run;
  const bool copied = !SameFile(before.target, m.File(target));
  const bool scheduled = m.delayedMoves.size() > before.moves ||
                         (m.File(wininit) && m.File(wininit)->Content != before.wininit);
  bool macroBox = false;
  for (size_t i = before.boxes; i < m.messageBoxes.size(); ++i)
    macroBox = macroBox || m.messageBoxes[i].Text.find(run.Text(tx::MacroUnknown1)) == 0;
  if (macroBox) return "unreplaced macro";
  if (!needsUpdate)
    return copied ? "overwrite quietly (no version resource, other length)" : "up to date";
  if (scheduled) return "replace at restart";
  if (copied) return "copy";
  if (run.state.AlreadyRestarted) return "stays old (restart already made)";
  if (FileExtension(target) == "BMP" && !run.state.Verbose) return "skip bitmap (quick run)";
  return "not replaced";
}

// The registrations the line made, as notes; the action says there were.
void NoteRegistrations(sim::FakeMachine& m, const Marks& before, DryRunStep& step) {
  std::vector<std::string> regs;
  for (size_t i = before.dlls; i < m.dllCalls.size(); ++i)
    regs.push_back("DLLSelfRegister " + Cp1250ToUtf8(m.dllCalls[i]));
  for (size_t i = before.tlbs; i < m.tlbCalls.size(); ++i)
    regs.push_back("RegisterTLB " + Cp1250ToUtf8(m.tlbCalls[i]));
  for (size_t i = before.started; i < m.started.size(); ++i)
    regs.push_back("start " + Cp1250ToUtf8(m.started[i].CommandLine));
  if (!regs.empty()) step.Action += " + register";
  for (const std::string& r : regs) step.Notes.push_back("register: " + r);
}

// One component line through the pass on the simulated machine.
DryRunStep SimulateLine(Simulation& sim, const std::string& listPath, const std::string& wininit,
                        const std::string& text, int n, DryRunResult& result) {
  Run& run = sim.run;
  ComponentLine f;
  ParseListLine(text, f);
  DryRunStep step;
  step.Line = n;
  step.FileName = Cp1250ToUtf8(f.FileName);
  if (SkipsOtherSystem(run, f, step)) return step;
  const std::string folder = ExpandFolderMacros(run, f.Folder);
  const std::string target = folder + f.FileName;
  step.Target = Cp1250ToUtf8(target);
  if (folder.find("$(") == std::string::npos) {
    const std::optional<VersionInfo> want = ParseVersion(f.Version);
    step.Notes.push_back("installed: " + Describe(run, target, FileExists(run, target)) +
                         "; required: " + (want ? want->Text : "(unreadable)"));
  }
  const Marks before = Take(sim.m, target, wininit);
  const bool needsUpdate = RunPassOnLine(sim, listPath, text, step);
  if (needsUpdate) result.ExitCode = run.state.ExitCode;
  NoteWindowOutput(sim.m, before, step);
  step.Action = ActionOf(sim, before, target, wininit, needsUpdate);
  NoteRegistrations(sim.m, before, step);
  return step;
}

}  // namespace

DryRunResult DryRun(const ProductFolder& product, const MachineDescription& machine) {
  DryRunResult result;
  const std::optional<std::string> list = product.Read("INSTALL\\INSTALL.LST");
  if (!list) return result;
  result.HasList = true;

  Simulation sim(machine, product);
  const std::string listPath = sim.ProgramFolder() + "\\INSTALL\\INSTALL.LST";
  const std::string wininit = sim.run.state.WindowsFolder + "WININIT.INI";
  int n = 0;
  for (const std::string& text : SplitLines(*list)) {
    ++n;
    if (text.empty() || text[0] == ';') continue;
    result.Steps.push_back(SimulateLine(sim, listPath, wininit, text, n, result));
  }
  sim.m.AddFile(listPath, *list);
  result.RestartNeeded = sim.run.state.RestartNeeded;
  return result;
}

}  // namespace ordovan::lint
