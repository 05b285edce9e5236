// What a run finds out and counts as it goes. Each change is named by what
// happened; the closing block, the finish and the unattended exit status
// read the result.
#pragma once

#include <cstdint>

namespace ordovan {

class RunTally {
 public:
  // What the pass made of a line (components/ComponentPass: CountOutcome).
  void CopyFailed() { ++copyErrors_; }
  void ProtectedFileFound() { ++protectedFiles_; }
  void TypeLibraryFailed() { ++typeLibraryErrors_; }
  void DllRegistrationFailed() { ++dllErrors_; }
  // A line needed its stored copy: the run's exit code tells the main
  // program so.
  void StoredCopyNeeded() { exitCode_ = 1; }
  // A file in use goes in at the next Windows start.
  void RestartBecameNeeded() { restartNeeded_ = true; }

  // What the preparation found: the component list changed since the last
  // full check (or the marker folder had to be made), and this run follows
  // the restart made for this version.
  void ListFoundChanged() { listChanged_ = true; }
  void RestartAlreadyMade() { alreadyRestarted_ = true; }

  // An error went into the check window's error list.
  void ErrorWasReported() { errorReported_ = true; }
  // An unattended run answered a message box that reports an error.
  void ErrorBoxAnswered() { unattendedError_ = true; }
  // A write of the run that did not happen and that no counter of the
  // closing block shows (the marker list, the restart marker, a shortcut,
  // the uninstall entry, an EXE server's registration, a quiet copy, a step
  // that lacked the rights). Only the unattended exit status reads it.
  void WriteFailed() { ++failedWrites_; }
  // An unattended run could not write its log: its lines went to the
  // temporary folder, and its exit status says so.
  void LogFoundUnwritable() { logUnwritable_ = true; }

  int32_t CopyErrors() const { return copyErrors_; }
  int32_t ProtectedFiles() const { return protectedFiles_; }
  int32_t TypeLibraryErrors() const { return typeLibraryErrors_; }
  int32_t DllErrors() const { return dllErrors_; }
  int32_t ExitCode() const { return exitCode_; }
  bool RestartNeeded() const { return restartNeeded_; }
  bool ListChanged() const { return listChanged_; }
  bool AlreadyRestarted() const { return alreadyRestarted_; }
  bool ErrorReported() const { return errorReported_; }
  bool UnattendedError() const { return unattendedError_; }
  int32_t FailedWrites() const { return failedWrites_; }
  bool LogUnwritable() const { return logUnwritable_; }

 private:
  int32_t copyErrors_ = 0;
  int32_t protectedFiles_ = 0;
  int32_t typeLibraryErrors_ = 0;
  int32_t dllErrors_ = 0;
  int32_t exitCode_ = 0;
  bool restartNeeded_ = false;
  bool listChanged_ = false;
  bool alreadyRestarted_ = false;
  bool errorReported_ = false;
  bool unattendedError_ = false;
  int32_t failedWrites_ = 0;
  bool logUnwritable_ = false;
};

}  // namespace ordovan
