// The files port of the in-memory machine. Every call that fails returns
// its own error and keeps it as lastError, as Windows keeps GetLastError.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/FilesPort.h"
#include "sim/FileStore.h"

namespace ordovan::sim {

struct DelayedMove {
  std::string Source, Target;
  uint32_t Flags = 0;
};

class FakeFiles : public FileStore, public FilesPort {
 public:
  explicit FakeFiles(FakeMachine& machine) : FileStore(machine) {}

  // The error of the last failed call (0 until one fails).
  uint32_t lastError = 0;
  // Drives mapped to a network share ("X:"); "\\" paths are network paths.
  std::set<std::string> networkDrives;
  std::vector<DelayedMove> delayedMoves;
  // Called at the start of every CopyFile with its source: another program
  // acting while the run copies (the tests' swap attempts).
  std::function<void(const std::string& source)> beforeCopy;
  // A refusal scripted call by call, for what another process does at
  // that moment: CopyFile, DeleteFile, MoveFile and MoveFileEx (without a
  // delay) ask it with the call's name and its target as given, and fail
  // with its answer (0: go on).
  std::function<uint32_t(const std::string& call, const std::string& target)> refuse;

  std::vector<FoundFile> Find(const std::string& pattern) override;
  std::optional<int64_t> FileLength(const std::string& path) override;
  std::optional<LocalTime> LastWriteTime(const std::string& path) override;
  FileDone SetAttributes(const std::string& path, uint32_t attributes) override;
  FileDone CreateFolder(const std::string& path) override;
  FileDone SetCurrentFolder(const std::string& path) override;
  FileDone DeleteFile(const std::string& path) override;
  FileDone CopyFile(const std::string& source, const std::string& target, bool failIfExists) override;
  FileDone MoveFileEx(const std::string& source, const std::string& target, uint32_t flags) override;
  FileDone MoveFile(const std::string& source, const std::string& target) override;
  FileDone FlushFile(const std::string& path) override;
  std::optional<std::string> ReadAll(const std::string& path) override;
  std::unique_ptr<LineReader> OpenForReading(const std::string& path) override;
  OpenedWriter OpenForWriting(const std::string& path) override;
  FileDone AppendLine(const std::string& path, const std::string& text) override;
  std::unique_ptr<BlockReader> OpenBinary(const std::string& path) override;
  uint32_t WriteOpenError(const std::string& path) override;
  bool OnNetworkDrive(const std::string& path) override;
  std::string ShortPath(const std::string& path) override;
  std::string PathAtBoot(const std::string& path) override { return path; }

  // Records the error of a failing call and returns it, for
  // "return Fail(...)".
  FileDone Fail(uint32_t error) {
    lastError = error;
    return FileDone::Failed(error);
  }
  // A failable call: true when the fault injection makes it fail (its
  // error recorded).
  bool Injected();

 private:
  // A file that can be read: its record, or null with the error set.
  const FakeFile* Readable(const std::string& path);
  // The rename of MoveFile and MoveFileEx without a delay.
  FileDone Rename(const std::string& source, const std::string& target, bool replace);
  // The delayed move of MoveFileEx, recorded where Windows keeps it.
  FileDone ScheduleMove(const std::string& source, const std::string& target, uint32_t flags);
  // The error a scripted refusal gives this call (0: none).
  uint32_t Scripted(const char* call, const std::string& target) const;
  // Where a copy or rename lays a new name: the refusals, then a missing
  // folder (0: it may).
  uint32_t NewNameRefusal(const std::string& full) const;
};

}  // namespace ordovan::sim
