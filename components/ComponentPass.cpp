#include "components/ComponentPass.h"

#include "components/FileOps.h"
#include "components/ModGetDLLVersion.h"
#include "components/PathMacros.h"
#include "components/modUtility.h"
#include "core/Numbers.h"
#include "core/Paths.h"
#include "core/Run.h"
#include "core/RunLog.h"
#include "core/SafeFiles.h"
#include "core/Texts.h"

namespace ordovan {

namespace {

enum class CopyResult { Failed, Copied, Skipped, NoFolder, NotCopied };

// What a line's check found (steps 7 to 10).
struct Finding {
  bool needsUpdate = false;
  bool targetMissing = false;
  VersionInfo installed;
  VersionInfo required;
  bool stop = false;  // the repair lock's wait ran out: nothing more is written
};

// A check window that shows nothing: the second look at a line after
// waiting for the lock reports nothing that the first look reported.
class QuietWindow : public CheckWindow {
 public:
  void Load() override {}
  void ArrangeControls() override {}
  void SendMessage(const std::string&, const std::string&, const std::string&) override {}
  void AddCheckEntry(const std::string&) override {}
  void RepaintList(Control) override {}
  void Repaint() override {}
  void SetProgressMax(double) override {}
  void SetProgressValue(double) override {}
  void EnableExit() override {}
  void Show() override {}
  void ShowErrorList() override {}
};

class QuietWhile {
 public:
  QuietWhile(Run& run, bool quiet) : run_(run), shown_(run.Window()), quiet_(quiet) {
    if (quiet_) run_.AttachCheckWindow(window_);
  }
  ~QuietWhile() {
    if (quiet_) run_.AttachCheckWindow(shown_);
  }
  QuietWhile(const QuietWhile&) = delete;
  QuietWhile& operator=(const QuietWhile&) = delete;

 private:
  Run& run_;
  CheckWindow& shown_;
  bool quiet_;
  QuietWindow window_;
};

std::string FolderWithoutSeparator(const std::string& folder) {
  return folder.substr(0, folder.size() - 1);
}

// Steps 7 to 10 for one line. The quick copy of a file without version
// (step 8) writes: it passes the gate, and after a wait the line is looked
// at again from the start.
Finding CheckLine(Run& run, PassLine& line, const std::string& folder,
                  const std::string& sourcePath, bool quiet) {
  const ComponentLine& f = line.fields;
  RunState& st = run.state;
  Finding r;
  r.installed.Size = -1;
  r.required.Size = ReadWholeNumber(f.sSize).value_or(0);
  line.sVersionText = "-";

  if (!FileExists(run, line.sTargetPath)) {
    r.needsUpdate = true;
    r.targetMissing = true;
    return r;
  }
  // Version check; a version text or size that overflows ends this step.
  if (GetDLLVersion(run, line.sTargetPath, r.installed)) {
    std::optional<VersionInfo> parsed = ParseVersion(f.sVersion);
    std::optional<int32_t> size = ReadWholeNumber(f.sSize);
    if (parsed && size) {
      r.required = *parsed;
      r.required.Size = *size;
      if (IsOlderVersion(r.installed, r.required)) r.needsUpdate = true;
      line.sVersionText = r.installed.Text + " - " + r.required.Text;
    }
  } else {
    // No version resource: a file of another length is overwritten
    // quietly; a failure here shows nowhere.
    std::optional<int64_t> have = run.platform.files.FileLength(line.sTargetPath);
    std::optional<int64_t> want = run.platform.files.FileLength(sourcePath);
    if (have && want && *have != *want) {
      switch (OpenWriteGate(run)) {
        case WriteGate::Redo:
          // Nothing of this look was reported yet.
          return CheckLine(run, line, folder, sourcePath, quiet);
        case WriteGate::Stop:
          r.stop = true;
          return r;
        case WriteGate::Go:
          break;
      }
      RemoveStaleTemps(run, FolderWithoutSeparator(folder));
      const Replacement done = ReplaceFromCopy(run, sourcePath, line.sTargetPath);
      if (done.result == PutResult::TargetBusy) run.platform.files.DeleteFile(done.staged);
    }
  }

  if (!FileExists(run, sourcePath) && !quiet) {
    line.bReported = true;
    WriteLog(run, run.Text(tx::SourceMissingLog) + f.sSourceName);
    run.Window().SendMessage("", "", f.sSourceName + "  \t" + run.Text(tx::NotFound));
  }

  if (st.FullCheck) {
    QuietWhile hush(run, quiet);
    try {
      if (BinaryCheck(run, f.sFileName, line.sTargetPath, sourcePath) > 0) r.needsUpdate = true;
    } catch (const BinaryCheckError&) {
      r.needsUpdate = true;
    }
  }
  return r;
}

// One component line through steps 4 to 13. False when the pass must end
// (the repair lock's wait ran out).
bool ProcessComponent(Run& run, PassLine& line) {
  const ComponentLine& f = line.fields;
  RunState& st = run.state;
  CheckWindow& verzio = run.Window();

  const std::string folder = ExpandFolderMacros(run, f.sFolder);
  line.sTargetPath = folder + f.sFileName;
  const std::string sourcePath = JoinPath(run.ProgramFolder(), "INSTALL\\" + f.sSourceName);
  // With raised rights: no one may swap the stored copy until it is copied and registered.
  const std::unique_ptr<FileHold> held = HoldStoredCopy(run, sourcePath);

  if (folder.find("$(") != std::string::npos) {
    run.platform.windows.MessageBox(run.Text(tx::MacroUnknown1) + folder + run.Text(tx::MacroUnknown2),
                              run.Text(tx::Hiba), kMbIconCritical);
    return true;
  }

  Finding found = CheckLine(run, line, folder, sourcePath, false);
  if (found.stop) return false;

  if (!found.needsUpdate) {
    verzio.SendMessage(f.sFileName, "", "");
    if (st.Verbose) VerifyRegistration(run, line);
    return !st.RepairLockTimedOut;
  }

  // Look before touching: without its stored copy the installed file
  // stays as it is.
  const bool bitmapSkipped = FileExtension(line.sTargetPath) == "BMP" && !st.Verbose;
  const bool sourcePresent = !bitmapSkipped && FileExists(run, sourcePath);
  if (sourcePresent) {
    switch (OpenWriteGate(run)) {
      case WriteGate::Redo:
        // Another run held the lock and may have repaired this very file.
        found = CheckLine(run, line, folder, sourcePath, true);
        if (found.stop) return false;
        if (!found.needsUpdate) {
          verzio.SendMessage(f.sFileName, "", "");
          if (st.Verbose) VerifyRegistration(run, line);
          return true;
        }
        break;
      case WriteGate::Stop:
        return false;
      case WriteGate::Go:
        break;
    }
  }

  st.ExitCode = 1;

  // Tell the user when Windows File Protection guards a file that we are
  // about to replace: Windows may put its own copy back.
  if (HasFileProtection(st.Os)) {
    try {
      if (cls_WFP(run.platform.protection).SfcIsFileProtectedVB(line.sTargetPath))
        ++st.ProtectedFileCount;
    } catch (const WfpError& e) {
      // The query is advisory only: the file is replaced all the same.
      TraceIgnored(run, e.Description);
    }
  }

  bool bCopyError = false;
  CopyResult result;
  std::string staged;
  if (bitmapSkipped) {
    result = CopyResult::Skipped;
  } else {
    result = CopyResult::NotCopied;
    bool sourceReadable = sourcePresent;
    uint32_t error = 0;
    if (sourcePresent) {
      if (found.targetMissing) EnsureFolderChain(run, folder);
      RemoveStaleTemps(run, FolderWithoutSeparator(folder));
      SetFileAttrIfPresent(run, line.sTargetPath, 0);
      Replacement done = ReplaceFromCopy(run, sourcePath, line.sTargetPath);
      error = done.error;
      if (done.result == PutResult::Done) {
        result = CopyResult::Copied;
      } else if (done.result == PutResult::TargetBusy) {
        result = CopyResult::Failed;  // in use: the restart way
        staged = done.staged;
      } else if (error == kErrorAccessDenied && !done.sourceUnreadable) {
        // No rights to write there: after asking for them (Vista and later),
        // the way of a file that could not be replaced, whose restart
        // message on the NT family asks for an administrator's logon.
        RightsFailure(run);
        result = CopyResult::Failed;
      } else {
        sourceReadable = !done.sourceUnreadable;
      }
    }

    // A copy that went wrong for a reason the user can act on: shown,
    // logged and counted.
    auto copyError = [&](const std::string& text, CopyResult outcome) {
      run.platform.windows.MessageBox(text, run.Text(tx::Hiba), kMbIconCritical);
      line.bReported = true;
      WriteLog(run, "! " + text);
      result = outcome;
      bCopyError = true;
    };
    if (!PrepareFolder(run, line.sTargetPath))
      copyError(run.Text(tx::NoFolder1) + line.sTargetPath + run.Text(tx::NoFolder2),
                CopyResult::NoFolder);
    // A stored copy that is missing or cannot be read: nothing was touched.
    if (!sourceReadable)
      copyError(run.Text(tx::NoFile1) + f.sFileName + run.Text(tx::NoFile2), CopyResult::NotCopied);
    else if (result == CopyResult::NotCopied)
      copyError(run.Text(tx::CopyFailed1) + line.sTargetPath + run.Text(tx::NoFolder2),
                CopyResult::NotCopied);

    if (result == CopyResult::Failed) {
      const std::string sizeLine = f.sFileName + run.Text(tx::SizeLineVer) + line.sVersionText +
                                   run.Text(tx::SizeLineSize) + std::to_string(found.installed.Size) +
                                   " - " + std::to_string(found.required.Size) + ")";
      if (!st.AlreadyRestarted) {
        line.bReported = true;
        WriteLog(run, run.Text(tx::RestartRequired) + f.sFileName);
        WriteLog(run, sizeLine);
        if (!BootstrapFile(run, JoinPath(run.ProgramFolder(), "INSTALL"), f.sSourceName,
                           FolderWithoutSeparator(folder), f.sFileName, staged))
          bCopyError = true;
      } else {
        WriteLog(run, run.Text(tx::AlreadyRestarted) + f.sFileName);
        WriteLog(run, sizeLine);
        if (!staged.empty()) run.platform.files.DeleteFile(staged);  // no restart will take it
        bCopyError = true;  // still the old file, and no restart will change that
      }
    }
  }

  if (bCopyError) ++st.CopyErrorCount;
  if (result == CopyResult::Copied || result == CopyResult::Skipped) RegisterComponent(run, line);

  if (st.Verbose) VerifyRegistration(run, line);
  return !st.RepairLockTimedOut;
}

}  // namespace

void RunComponentPass(Run& run) {
  std::unique_ptr<LineReader> reader =
      run.platform.files.OpenForReading(JoinPath(run.ProgramFolder(), "INSTALL\\INSTALL.LST"));
  if (!reader) return;
  std::string text;
  // A line that cannot be read ends the pass: the next read would fail alike.
  while (reader->ReadLine(text) == ReadResult::Line) {
    PassLine line;
    ParseListLine(text, line.fields);
    if (text.empty() || text[0] == ';') continue;
    if (!OsMatches(line.fields.sOS, run.state.Os)) continue;
    if (!ProcessComponent(run, line)) break;
  }
}

}  // namespace ordovan
