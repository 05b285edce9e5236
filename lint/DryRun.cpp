#include "lint/DryRun.h"

#include <exception>
#include <map>

#include "components/ComponentPass.h"
#include "components/ModGetDLLVersion.h"
#include "components/PathMacros.h"
#include "components/modUtility.h"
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
  for (Control c : {Control::lstVerzio, Control::lstMuveletek, Control::lstHibak})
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
  if (GetDLLVersion(run, path, v)) return "version " + v.Text;
  const auto len = run.platform.files.FileLength(path);
  return "no version resource, " + std::to_string(len.value_or(0)) + " bytes";
}

}  // namespace

DryRunResult DryRun(const ProductFolder& product, const MachineDescription& machine) {
  DryRunResult result;
  const std::optional<std::string> list = product.Read("INSTALL\\INSTALL.LST");
  if (!list) return result;
  result.HasList = true;

  Simulation sim(machine, product);
  sim::FakeMachine& m = sim.m;
  Run& run = sim.run;
  const std::string listPath = sim.ProgramFolder() + "\\INSTALL\\INSTALL.LST";
  const std::string wininit = run.state.WindowsFolder + "WININIT.INI";

  int n = 0;
  for (const std::string& text : SplitLines(*list)) {
    ++n;
    if (text.empty() || text[0] == ';') continue;
    ComponentLine f;
    ParseListLine(text, f);
    DryRunStep step;
    step.Line = n;
    step.FileName = Cp1250ToUtf8(f.sFileName);
    if (!OsMatches(f.sOS, run.state.Os)) {
      step.Action = "skip other system";
      step.Notes.push_back("system field " + Quote(Cp1250ToUtf8(f.sOS)) + ", this machine " +
                           Quote(OsCodeText(run.state.Os)));
      result.Steps.push_back(step);
      continue;
    }
    const std::string folder = ExpandFolderMacros(run, f.sFolder);
    const std::string target = folder + f.sFileName;
    step.Target = Cp1250ToUtf8(target);

    const bool macroLeft = folder.find("$(") != std::string::npos;
    if (!macroLeft) {
      const std::optional<VersionInfo> want = ParseVersion(f.sVersion);
      step.Notes.push_back("installed: " + Describe(run, target, FileExists(run, target)) +
                           "; required: " + (want ? want->Text : "(unreadable)"));
    }

    // The real pass over a list of this one line; the machine keeps what
    // earlier lines did to it.
    m.AddFile(listPath, text + "\r\n");
    run.state.ExitCode = 0;
    const Marks before = Take(m, target, wininit);
    try {
      RunComponentPass(run);
    } catch (const ProgramEnded& e) {
      step.Notes.push_back("Ordovan ends here with exit status " + std::to_string(e.code));
    } catch (const std::exception& e) {
      step.Notes.push_back(std::string("the pass stops here: ") + e.what());
    }
    const bool needsUpdate = run.state.ExitCode != 0;
    if (needsUpdate) result.ExitCode = run.state.ExitCode;

    for (size_t i = before.boxes; i < m.messageBoxes.size(); ++i)
      step.Notes.push_back("message box: " + Cp1250ToUtf8(m.messageBoxes[i].Text));
    const char* lists[] = {"operations list", "error list"};
    int li = 0;
    for (Control c : {Control::lstMuveletek, Control::lstHibak}) {
      const auto& items = m.listItems[c];
      for (size_t i = before.items.at(c); i < items.size(); ++i)
        step.Notes.push_back(std::string(lists[li]) + ":" + Cp1250ToUtf8(items[i]));
      ++li;
    }

    const bool copied = !SameFile(before.target, m.File(target));
    const bool scheduled = m.delayedMoves.size() > before.moves ||
                           (m.File(wininit) && m.File(wininit)->Content != before.wininit);
    std::string action;
    bool macroBox = false;
    for (size_t i = before.boxes; i < m.messageBoxes.size(); ++i)
      macroBox = macroBox || m.messageBoxes[i].Text.find(run.Text(tx::MacroUnknown1)) == 0;
    if (macroBox) {
      action = "unreplaced macro";
    } else if (!needsUpdate) {
      action = copied ? "overwrite quietly (no version resource, other length)" : "up to date";
    } else if (scheduled) {
      action = "replace at restart";
    } else if (copied) {
      action = "copy";
    } else if (run.state.AlreadyRestarted) {
      action = "stays old (restart already made)";
    } else if (FileExtension(target) == "BMP" && !run.state.Verbose) {
      action = "skip bitmap (quick run)";
    } else {
      action = "not replaced";
    }
    std::vector<std::string> regs;
    for (size_t i = before.dlls; i < m.dllCalls.size(); ++i)
      regs.push_back("DLLSelfRegister " + Cp1250ToUtf8(m.dllCalls[i]));
    for (size_t i = before.tlbs; i < m.tlbCalls.size(); ++i)
      regs.push_back("RegisterTLB " + Cp1250ToUtf8(m.tlbCalls[i]));
    for (size_t i = before.started; i < m.started.size(); ++i)
      regs.push_back("start " + Cp1250ToUtf8(m.started[i].CommandLine));
    if (!regs.empty()) action += " + register";
    for (const std::string& r : regs) step.Notes.push_back("register: " + r);
    step.Action = action;
    result.Steps.push_back(step);
  }
  m.AddFile(listPath, *list);
  result.RestartNeeded = run.state.RestartNeeded;
  return result;
}

}  // namespace ordovan::lint
