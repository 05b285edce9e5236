/*
 * Declares the Win32 implementation of FilesPort, one override per file operation. Paths arrive as
 * std::string, and results come back as optionals, FileDone values or owned reader objects.
 */
#pragma once

#include "platform/win32/WinHeaders.h"
#include "platform/Ports.h"

namespace ordovan {

class Win32Files : public FilesPort {
 public:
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
  // An empty optional is apart from an empty string, so a failed read can be told from a read of
  // an empty file.
  std::optional<std::string> ReadAll(const std::string& path) override;
  // The reader comes back in a unique_ptr, so the caller owns it and ends its life.
  std::unique_ptr<LineReader> OpenForReading(const std::string& path) override;
  OpenedWriter OpenForWriting(const std::string& path) override;
  FileDone AppendLine(const std::string& path, const std::string& text) override;
  std::unique_ptr<BlockReader> OpenBinary(const std::string& path) override;
  uint32_t WriteOpenError(const std::string& path) override;
  bool OnNetworkDrive(const std::string& path) override;
  std::string ShortPath(const std::string& path) override;
  std::string PathAtBoot(const std::string& path) override;
};

}  // namespace ordovan
