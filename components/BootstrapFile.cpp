// Replacing a file that is in use: a copy under a free temporary name,
// moved over the old file at the next Windows start.
#include <memory>

#include "components/ComponentPass.h"
#include "core/Paths.h"
#include "core/SafeFiles.h"
#include "core/Run.h"
#include "core/RunLog.h"
#include "core/Text.h"
#include "core/Texts.h"
#include "core/WindowsVersion.h"

namespace ordovan {

namespace {

constexpr int32_t kLastTempNumber = 999999;

bool IsRenameHeader(const std::string& line) { return UpperCp1250(line) == "[RENAME]"; }

// WININIT.INI merged into WININIT.BAK: the new entry right after the rename
// header, older entries for the same destination dropped. WININIT.INI is
// replaced only when it was read to its end and the copy was written whole.
bool MergeWininit(Run& run, const std::string& ini, const std::string& bak,
                  const std::string& destination, const std::string& entry) {
  FilesPort& files = run.platform.files;
  std::unique_ptr<LineReader> reader = files.OpenForReading(ini);
  if (!reader) return false;
  std::unique_ptr<LineWriter> writer = files.OpenForWriting(bak);
  if (!writer) return false;

  const std::string key = destination + "=";
  bool written = true;
  bool renameMet = false;
  bool readWhole = false;
  std::string line;
  for (;;) {
    ReadResult r = reader->ReadLine(line);
    if (r == ReadResult::End) {
      readWhole = true;
      break;
    }
    if (r == ReadResult::Error) break;
    if (IsRenameHeader(line)) {
      written = writer->WriteLine("[rename]") && written;
      written = writer->WriteLine(entry) && written;
      renameMet = true;
    } else if (line.compare(0, key.size(), key) != 0) {
      written = writer->WriteLine(line) && written;
    }
  }
  if (!renameMet) {
    written = writer->WriteLine("[rename]") && written;
    written = writer->WriteLine(entry) && written;
  }
  written = writer->Close() && written;
  reader.reset();

  if (!readWhole || !written) {
    // A shortened copy must never take the place of WININIT.INI.
    files.DeleteFile(bak);
    return false;
  }
  if (!FileExists(run, ini) || !FileExists(run, bak)) return false;
  // The flushed, complete copy takes the name in one rename: WININIT.INI is
  // never half written.
  if (PutInPlace(run, bak, ini) == PutResult::Done) return true;
  files.DeleteFile(bak);
  return false;
}

// The staged copy under its temporary name: the complete copy of ours
// that the replacement left beside the file in use, renamed, or else a
// copy of the stored one.
bool Stage(Run& run, const std::string& staged, const std::string& source,
           const std::string& temporary) {
  FilesPort& files = run.platform.files;
  if (!staged.empty()) {
    if (files.MoveFile(staged, temporary)) return true;
    files.DeleteFile(staged);
  }
  return files.CopyFile(source, temporary, true);
}

}  // namespace

std::string FreeTempName(Run& run, const std::string& sFolder) {
  for (int32_t n = 0; n <= kLastTempNumber; ++n) {
    std::string name = "xx" + std::to_string(n) + ".bak";
    if (!FileExists(run, sFolder + "\\" + name)) return name;
  }
  return "xx999999.xxx";
}

bool BootstrapFile(Run& run, const std::string& sSrcFolder, const std::string& sSrcName,
                   const std::string& sDstFolder, const std::string& sDstName,
                   const std::string& sStaged) {
  FilesPort& files = run.platform.files;
  const std::string source = sSrcFolder + "\\" + sSrcName;
  const std::string destination = sDstFolder + "\\" + sDstName;
  const std::string temporary = sDstFolder + "\\" + FreeTempName(run, sDstFolder);

  run.state.RestartNeeded = true;
  WriteLog(run, run.Text(tx::BootstrapNeeded) + source + "," + destination + ")");

  if (IsNT(run)) {
    WriteLog(run, run.Text(tx::BootstrapSource) + source);
    WriteLog(run, run.Text(tx::BootstrapTarget) + temporary);
    if (!Stage(run, sStaged, source, temporary)) {
      RightsFailureIfDenied(run);
      return false;
    }
    WriteLog(run, run.Text(tx::NtMoveFileEx) + temporary + "," + destination);
    // The delayed move is recorded under HKLM: administrators only.
    if (files.MoveFileEx(temporary, destination,
                         kMoveFileDelayUntilReboot | kMoveFileReplaceExisting))
      return true;
    RightsFailureIfDenied(run);
    return false;
  }

  // Windows 95, 98 and Me: the entry is written even when the staged copy
  // failed; the result says whether the replacement can really happen.
  const bool staged = Stage(run, sStaged, source, temporary);
  const std::string windows = GetWindowsFolder(run);
  const std::string ini = windows + "WININIT.INI";
  const std::string entry = destination + "=" + temporary;
  // A file that the search missed but that opens is merged all the same:
  // writing it anew would lose its lines. Appending, not truncating, keeps
  // them even when both tests miss it.
  if (!FileExists(run, ini) && !files.OpenForReading(ini)) {
    bool ok = files.AppendLine(ini, "[rename]");
    ok = ok && files.AppendLine(ini, entry);
    return staged && ok;
  }
  const bool merged = MergeWininit(run, ini, windows + "WININIT.BAK", destination, entry);
  return staged && merged;
}

}  // namespace ordovan
