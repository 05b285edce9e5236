#pragma once

#include "platform/win32/WinHeaders.h"
#include "platform/Ports.h"

namespace ordovan {

class Win32Files : public FilesPort {
 public:
  std::vector<FoundFile> Find(const std::string& pattern) override;
  std::optional<int64_t> FileLength(const std::string& path) override;
  std::optional<LocalTime> LastWriteTime(const std::string& path) override;
  bool SetAttributes(const std::string& path, uint32_t attributes) override;
  bool CreateFolder(const std::string& path) override;
  bool SetCurrentFolder(const std::string& path) override;
  bool DeleteFile(const std::string& path) override;
  bool CopyFile(const std::string& source, const std::string& target, bool failIfExists) override;
  bool MoveFileEx(const std::string& source, const std::string& target, uint32_t flags) override;
  bool MoveFile(const std::string& source, const std::string& target) override;
  bool FlushFile(const std::string& path) override;
  std::optional<std::string> ReadAll(const std::string& path) override;
  std::unique_ptr<LineReader> OpenForReading(const std::string& path) override;
  std::unique_ptr<LineWriter> OpenForWriting(const std::string& path) override;
  bool AppendLine(const std::string& path, const std::string& text) override;
  std::unique_ptr<BlockReader> OpenBinary(const std::string& path) override;
  // Thin on purpose: the logic asks right after the failing call.
  uint32_t LastError() override { return ::GetLastError(); }
  uint32_t WriteOpenError(const std::string& path) override;
  bool OnNetworkDrive(const std::string& path) override;
  std::string ShortPath(const std::string& path) override;
  std::string PathAtBoot(const std::string& path) override;
};

}  // namespace ordovan
