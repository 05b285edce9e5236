// The full check's byte comparison of an installed file with its stored copy.
#include <algorithm>
#include <cstring>
#include <memory>

#include "components/ComponentPass.h"
#include "core/Paths.h"
#include "core/Run.h"

namespace ordovan {

namespace {

constexpr uint32_t kBlock = 4096;
// One read per MiB: as large as a plain file compare's reads, so a system
// call per block no longer sets the pace.
constexpr uint32_t kChunk = 256 * kBlock;

int32_t LengthOf(Run& run, const std::string& path) {
  std::optional<int64_t> n = run.pf.files.FileLength(path);
  if (!n || *n < 0 || *n > INT32_MAX) throw BinaryCheckError("length of " + path);
  return static_cast<int32_t>(*n);
}

}  // namespace

int16_t BinaryCheck(Run& run, const std::string& sInputFile, const std::string& s1FName,
                    const std::string& s2FName) {
  int16_t result = 0;
  if (!FileExists(run, s1FName) || !FileExists(run, s2FName)) result = 1;

  int32_t length = 0;
  if (result == 0) {
    length = LengthOf(run, s1FName);
    if (length != LengthOf(run, s2FName)) result = 2;
  }

  CheckWindow& verzio = run.Verzio();
  verzio.SetProgressValue(0);
  if (result != 0) return result;

  verzio.SetProgressMax(length);
  verzio.AddCheckEntry(sInputFile);

  std::unique_ptr<BlockReader> first = run.pf.files.OpenBinary(s1FName);
  std::unique_ptr<BlockReader> second = run.pf.files.OpenBinary(s2FName);
  if (!first || !second) return -1;

  // Read many blocks at a time, but compare and show the progress block by
  // block, so results and progress stay those of 4096-byte blocks. The
  // buffers are no larger than the file and left uninitialised: a small
  // file costs no more than before.
  const uint32_t size = static_cast<uint32_t>(std::min<int32_t>(length, kChunk));
  std::unique_ptr<char[]> a(new char[size]);
  std::unique_ptr<char[]> b(new char[size]);
  int32_t remaining = length;
  while (remaining > 0 && result == 0) {
    const uint32_t chunk = static_cast<uint32_t>(std::min<int32_t>(remaining, kChunk));
    if (!first->Read(a.get(), chunk) || !second->Read(b.get(), chunk)) return -1;
    for (uint32_t at = 0; at < chunk && result == 0; at += kBlock) {
      const uint32_t n = std::min(chunk - at, kBlock);
      remaining -= static_cast<int32_t>(n);
      verzio.SetProgressValue(length - remaining);
      if (std::memcmp(a.get() + at, b.get() + at, n) != 0) result = 6;
    }
  }
  verzio.RepaintList(Control::lstVerzio);
  return result;
}

}  // namespace ordovan
