// The files port: finding, reading, writing, copying and renaming files.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "platform/ClockPort.h"

namespace ordovan {

constexpr uint32_t kAttrReadOnly = 0x01;
constexpr uint32_t kAttrHidden = 0x02;
constexpr uint32_t kAttrSystem = 0x04;
constexpr uint32_t kAttrDirectory = 0x10;
constexpr uint32_t kAttrReparsePoint = 0x400;
constexpr uint32_t kAttrArchive = 0x20;
constexpr uint32_t kAttrNormal = 0x80;

struct FoundFile {
  std::string Name;  // file name only
  uint32_t Attributes = 0;
};

enum class ReadResult { Line, End, Error };

// What a call that can fail returns: whether it was done and, when not, the
// system's error code of that very call, taken at once (0 when the system
// gave none). Tested as a bool: if (!files.CopyFile(...)).
struct FileDone {
  bool done = true;
  uint32_t error = 0;
  explicit operator bool() const { return done; }
  static FileDone Failed(uint32_t code) { return {false, code}; }
};

class LineReader {
 public:
  virtual ~LineReader() = default;
  // Reads the next line, without its end (CR LF, CR or LF).
  virtual ReadResult ReadLine(std::string& line) = 0;
};

class LineWriter {
 public:
  virtual ~LineWriter() = default;
  // Writes the text and CR LF.
  virtual FileDone WriteLine(const std::string& text) = 0;
  // Flushes what was written to the disk and closes: the file is complete
  // there before anyone renames it into place. Not done when either failed.
  virtual FileDone Close() = 0;
};

// A file opened for writing, or none and the system's error code.
struct OpenedWriter {
  std::unique_ptr<LineWriter> writer;
  uint32_t error = 0;
};

class BlockReader {
 public:
  virtual ~BlockReader() = default;
  // Reads exactly n bytes into buffer; false on an error or short read.
  virtual bool Read(char* buffer, uint32_t n) = 0;
};

// What every files port promises (the in-memory machine and Windows alike;
// tests/portrules holds one table of cases that runs on both):
//
// Line ends. A text line ends at CR LF, at CR alone or at LF alone; the
// last line needs no end. Lines are written with CR LF.
//
// Sharing. A file in use as a loaded program or DLL can be found, measured,
// read (ReadAll, OpenForReading, OpenBinary) and copied from, but not
// deleted, overwritten (CopyFile onto it, OpenForWriting) or appended to.
// A file that another program holds open without sharing cannot be opened
// at all: reads and copies from it fail.
//
// Case. Names compare as Windows compares them in code page 1250: "á" and
// "Á", "ő" and "Ő", "ű" and "Ű" are the same letter, as are "a" and "A".
//
// Attributes. Read-only files cannot be rewritten, appended to, copied
// onto or deleted. OpenForWriting rewrites an existing hidden or system
// file and keeps those attributes (Windows' CREATE_ALWAYS refuses the file
// unless asked with the same attributes); AppendLine appends to one.
// CopyFile onto an existing hidden file fails, as CopyFileA does.
//
// Rights. On the NT family a standard user may not write where only
// administrators may: the Windows and system folders, Program Files, the
// all-users profile. Such writes fail (Windows: ERROR_ACCESS_DENIED), and
// so does MoveFileEx with kMoveFileDelayUntilReboot, which writes below
// HKEY_LOCAL_MACHINE.
//
// Replacing. A complete file goes over another by one rename: MoveFileEx
// with kMoveFileReplaceExisting (and kMoveFileWriteThrough) replaces an
// ordinary target, also a hidden one, and fails on a target in use as a
// loaded program or DLL or held open by another program, leaving both
// files as they were. MoveFile renames only onto a free name. Windows 95,
// 98 and Me have no MoveFileEx (ERROR_CALL_NOT_IMPLEMENTED): there the
// target is deleted and the file renamed with MoveFile. FlushFile writes
// what the system still caches of a file to the disk. A write that finds
// the disk full fails with ERROR_DISK_FULL and leaves no partial file
// where it made a new one (CopyFile removes its unfinished target).
class FilesPort {
 public:
  virtual ~FilesPort() = default;
  // Directory search (FindFirstFileA / FindNextFileA) for a name or a
  // pattern; every match with its attributes. Empty when nothing matches.
  virtual std::vector<FoundFile> Find(const std::string& pattern) = 0;
  virtual std::optional<int64_t> FileLength(const std::string& path) = 0;
  // Last-write time in local time.
  virtual std::optional<LocalTime> LastWriteTime(const std::string& path) = 0;
  virtual FileDone SetAttributes(const std::string& path, uint32_t attributes) = 0;
  // Creates one folder level.
  virtual FileDone CreateFolder(const std::string& path) = 0;
  virtual FileDone SetCurrentFolder(const std::string& path) = 0;
  virtual FileDone DeleteFile(const std::string& path) = 0;
  // CopyFileA: keeps the last-write time of the source.
  virtual FileDone CopyFile(const std::string& source, const std::string& target,
                            bool failIfExists) = 0;
  // MoveFileExA with the given flags (5 = delay until reboot + replace).
  virtual FileDone MoveFileEx(const std::string& source, const std::string& target,
                              uint32_t flags) = 0;
  // MoveFileA: renames onto a name that does not exist.
  virtual FileDone MoveFile(const std::string& source, const std::string& target) = 0;
  // FlushFileBuffers on the file opened for writing.
  virtual FileDone FlushFile(const std::string& path) = 0;
  // Whole content of a file; empty optional when it cannot be read.
  virtual std::optional<std::string> ReadAll(const std::string& path) = 0;
  virtual std::unique_ptr<LineReader> OpenForReading(const std::string& path) = 0;
  // Creates or truncates (a hidden or system file stays so).
  virtual OpenedWriter OpenForWriting(const std::string& path) = 0;
  // Opens for appending (creating the file, not the folder), writes the text
  // and CR LF, closes.
  virtual FileDone AppendLine(const std::string& path, const std::string& text) = 0;
  virtual std::unique_ptr<BlockReader> OpenBinary(const std::string& path) = 0;

  // Why a replacement was refused, asked only after a refusal: opens the
  // existing file for writing and lets it go at once, changing nothing.
  // 0 when it opens; else the system's error: a sharing violation while a
  // program holds it or runs it, access denied when rights or its
  // attributes refuse.
  virtual uint32_t WriteOpenError(const std::string& path) = 0;
  // True when the path lies on a network drive (GetDriveTypeA of its root
  // is DRIVE_REMOTE, or a "\\server\share" path).
  virtual bool OnNetworkDrive(const std::string& path) = 0;
  // The short (8.3) spelling of an existing path (GetShortPathNameA); the
  // path as given when it has none or the call fails.
  virtual std::string ShortPath(const std::string& path) = 0;
  // The path as a delayed move records it for the boot (see MoveFileEx):
  // the name the code that carries the moves out at boot reads.
  virtual std::string PathAtBoot(const std::string& path) = 0;
};

constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorPathNotFound = 3;
constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorSharingViolation = 32;
constexpr uint32_t kErrorLockViolation = 33;
constexpr uint32_t kErrorHandleDiskFull = 39;
constexpr uint32_t kErrorCallNotImplemented = 120;
constexpr uint32_t kErrorDiskFull = 112;
constexpr uint32_t kErrorFileExists = 80;
constexpr uint32_t kErrorAlreadyExists = 183;
constexpr uint32_t kErrorUserMappedFile = 1224;

constexpr uint32_t kMoveFileReplaceExisting = 0x1;
constexpr uint32_t kMoveFileDelayUntilReboot = 0x4;
constexpr uint32_t kMoveFileWriteThrough = 0x8;

}  // namespace ordovan
