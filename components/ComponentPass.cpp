#include "components/ComponentPass.h"

#include "components/FileOps.h"
#include "components/ModGetDLLVersion.h"
#include "components/PathMacros.h"
#include "components/modUtility.h"
#include "core/Paths.h"
#include "core/Run.h"
#include "core/RunLog.h"
#include "core/Texts.h"

namespace ordovan {

namespace {

enum class CopyResult { Failed, Copied, Skipped, NoFolder };

// One component line through steps 4 to 13.
void ProcessComponent(Run& run, PassLine& line) {
  const ComponentLine& f = line.fields;
  RunState& st = run.st;
  CheckWindow& verzio = run.Verzio();

  bool bNeedsUpdate = false;
  const std::string folder = ExpandFolderMacros(run, f.sFolder);
  line.sTargetPath = folder + f.sFileName;
  const std::string sourcePath = JoinPath(run.ProgramFolder(), "INSTALL\\" + f.sSourceName);
  // With raised rights: no one may swap the stored copy until it is copied and registered.
  const std::unique_ptr<FileHold> held = HoldStoredCopy(run, sourcePath);

  if (folder.find("$(") != std::string::npos) {
    run.pf.windows.MessageBox(run.A(tx::MacroUnknown1) + folder + run.A(tx::MacroUnknown2),
                              run.A(tx::Hiba), kMbIconCritical);
    return;
  }

  VersionInfo installed;
  installed.Size = -1;
  VersionInfo required;
  required.Size = WholeNumber(f.sSize).value_or(0);

  if (!FileExists(run, line.sTargetPath)) {
    // Only here can the folder be missing: the folder of a file that is
    // found exists, and preparing it costs three file-system calls a line.
    EnsureFolderChain(run, folder);
    bNeedsUpdate = true;
  } else {
    // Version check; a version text or size that overflows ends this step.
    if (GetDLLVersion(run, line.sTargetPath, installed)) {
      std::optional<VersionInfo> parsed = ParseVersion(f.sVersion);
      std::optional<int32_t> size = WholeNumber(f.sSize);
      if (parsed && size) {
        required = *parsed;
        required.Size = *size;
        if (IsOlderVersion(installed, required)) bNeedsUpdate = true;
        line.sVersionText = installed.Text + " - " + required.Text;
      }
    } else {
      // No version resource: a file of another length is overwritten
      // quietly; a failure here shows nowhere.
      std::optional<int64_t> have = run.pf.files.FileLength(line.sTargetPath);
      std::optional<int64_t> want = run.pf.files.FileLength(sourcePath);
      if (have && want && *have != *want) run.pf.files.CopyFile(sourcePath, line.sTargetPath, false);
    }

    if (!FileExists(run, sourcePath)) {
      line.bReported = true;
      WriteLog(run, run.A(tx::SourceMissingLog) + f.sSourceName);
      verzio.SendMessage("", "", f.sSourceName + "  \t" + run.A(tx::NotFound));
    }

    if (st.FullCheck) {
      try {
        if (BinaryCheck(run, f.sFileName, line.sTargetPath, sourcePath) > 0) bNeedsUpdate = true;
      } catch (const BinaryCheckError&) {
        bNeedsUpdate = true;
      }
    }
  }

  if (!bNeedsUpdate) {
    verzio.SendMessage(f.sFileName, "", "");
  } else {
    st.ExitCode = 1;

    // Tell the user when Windows File Protection guards a file that we are
    // about to replace: Windows may put its own copy back.
    if (HasFileProtection(st.OsCode)) {
      try {
        if (cls_WFP(run.pf.protection).SfcIsFileProtectedVB(line.sTargetPath))
          ++st.ProtectedFileCount;
      } catch (const WfpError& e) {
        // The query is advisory only: the file is replaced all the same.
        TraceIgnored(run, e.Description);
      }
    }

    bool bCopyError = false;
    CopyResult result;
    if (FileExtension(line.sTargetPath) == "BMP" && !st.Verbose) {
      result = CopyResult::Skipped;
    } else {
      SetFileAttrIfPresent(run, line.sTargetPath, 0);
      run.pf.files.DeleteFile(line.sTargetPath);
      result = run.pf.files.CopyFile(sourcePath, line.sTargetPath, true) ? CopyResult::Copied
                                                                        : CopyResult::Failed;
      if (result == CopyResult::Failed) RightsFailureIfDenied(run);

      // A copy that went wrong for a reason the user can act on: shown,
      // logged and counted.
      auto copyError = [&](const std::string& text, CopyResult outcome) {
        run.pf.windows.MessageBox(text, run.A(tx::Hiba), kMbIconCritical);
        line.bReported = true;
        WriteLog(run, "! " + text);
        result = outcome;
        bCopyError = true;
      };
      if (!PrepareFolder(run, line.sTargetPath))
        copyError(run.A(tx::NoFolder1) + line.sTargetPath + run.A(tx::NoFolder2),
                  CopyResult::NoFolder);
      if (!FileExists(run, sourcePath))
        copyError(run.A(tx::NoFile1) + f.sFileName + run.A(tx::NoFile2), CopyResult::Skipped);

      if (result == CopyResult::Failed) {
        const std::string sizeLine = f.sFileName + run.A(tx::SizeLineVer) + line.sVersionText +
                                     run.A(tx::SizeLineSize) + std::to_string(installed.Size) +
                                     " - " + std::to_string(required.Size) + ")";
        if (!st.AlreadyRestarted) {
          line.bReported = true;
          WriteLog(run, run.A(tx::RestartRequired) + f.sFileName);
          WriteLog(run, sizeLine);
          std::string targetFolder = folder.substr(0, folder.size() - 1);
          if (!BootstrapFile(run, JoinPath(run.ProgramFolder(), "INSTALL"), f.sSourceName, targetFolder,
                             f.sFileName))
            bCopyError = true;
        } else {
          WriteLog(run, run.A(tx::AlreadyRestarted) + f.sFileName);
          WriteLog(run, sizeLine);
          bCopyError = true;  // still the old file, and no restart will change that
        }
      }
    }

    if (bCopyError) ++st.CopyErrorCount;
    if (result == CopyResult::Copied || result == CopyResult::Skipped)
      RegisterComponent(run, line);
  }

  if (st.Verbose) VerifyRegistration(run, line);
}

}  // namespace

bool HasFileProtection(const std::string& sOsCode) {
  // ME, 2000, XP, and the later systems that all carry it (code 0).
  return sOsCode == "3" || sOsCode == "5" || sOsCode == "6" || sOsCode == "0";
}

void RunComponentPass(Run& run) {
  std::unique_ptr<LineReader> reader =
      run.pf.files.OpenForReading(JoinPath(run.ProgramFolder(), "INSTALL\\INSTALL.LST"));
  if (!reader) return;
  std::string text;
  // A line that cannot be read ends the pass: the next read would fail alike.
  while (reader->ReadLine(text) == ReadResult::Line) {
    PassLine line;
    ParseListLine(text, line.fields);
    if (text.empty() || text[0] == ';') continue;
    if (!OsMatches(line.fields.sOS, run.st.OsCode)) continue;
    ProcessComponent(run, line);
  }
}

}  // namespace ordovan
