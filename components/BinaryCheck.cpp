#include "components/BinaryCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <emmintrin.h>
#define ORDOVAN_HAS_SSE2_PATH 1
#endif

#include "core/Paths.h"
#include "core/Run.h"

namespace ordovan {

namespace {

constexpr uint32_t kBlock = 4096;
// One read per 256 KiB: a system call per block no longer sets the pace,
// and the two buffers still fit in a core's cache, where the read leaves
// the bytes that the compare then looks at.
constexpr uint32_t kChunk = 64 * kBlock;

#ifdef ORDOVAN_HAS_SSE2_PATH
// 64 bytes a step: the differences of four 16-byte pairs, or-ed, must be
// all zero. The target attribute lets the 32-bit build carry this function
// without assuming SSE2 anywhere else.
__attribute__((target("sse2"))) inline __m128i Diff16(const char* x, const char* y) {
  return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x)),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(y)));
}

__attribute__((target("sse2"))) bool SameBytesSse2(const char* a, const char* b, size_t n) {
  size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m128i d = _mm_or_si128(_mm_or_si128(Diff16(a + i, b + i), Diff16(a + i + 16, b + i + 16)),
                                   _mm_or_si128(Diff16(a + i + 32, b + i + 32),
                                                Diff16(a + i + 48, b + i + 48)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(d, _mm_setzero_si128())) != 0xFFFF) return false;
  }
  return std::memcmp(a + i, b + i, n - i) == 0;
}
#endif

int32_t LengthOf(Run& run, const std::string& path) {
  std::optional<int64_t> n = run.platform.files.FileLength(path);
  if (!n || *n < 0 || *n > INT32_MAX) throw BinaryCheckError("length of " + path);
  return static_cast<int32_t>(*n);
}

}  // namespace

bool SameBytes(const char* a, const char* b, size_t n) {
#if defined(ORDOVAN_HAS_SSE2_PATH) && (defined(__x86_64__) || defined(__SSE2__))
  return SameBytesSse2(a, b, n);
#elif defined(ORDOVAN_HAS_SSE2_PATH)
  // A 32-bit processor may lack SSE2: ask the processor once.
  static const bool sse2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2") != 0;
  }();
  return sse2 ? SameBytesSse2(a, b, n) : std::memcmp(a, b, n) == 0;
#else
  return std::memcmp(a, b, n) == 0;
#endif
}

bool CallsForUpdate(ByteCheck result) {
  return result == ByteCheck::FileMissing || result == ByteCheck::LengthsDiffer ||
         result == ByteCheck::BytesDiffer;
}

ByteCheck CompareWithStoredCopy(Run& run, const std::string& name, const std::string& installed,
                                const std::string& stored, bool shown) {
  ByteCheck result = ByteCheck::Same;
  if (!FileExists(run, installed) || !FileExists(run, stored)) result = ByteCheck::FileMissing;

  int32_t length = 0;
  if (result == ByteCheck::Same) {
    length = LengthOf(run, installed);
    if (length != LengthOf(run, stored)) result = ByteCheck::LengthsDiffer;
  }

  CheckWindow* window = shown ? &run.Window() : nullptr;
  if (window) window->SetProgressValue(0);
  if (result != ByteCheck::Same) return result;

  if (window) {
    window->SetProgressMax(length);
    window->AddCheckEntry(name);
  }

  std::unique_ptr<BlockReader> first = run.platform.files.OpenBinary(installed);
  std::unique_ptr<BlockReader> second = run.platform.files.OpenBinary(stored);
  if (!first || !second) return ByteCheck::ReadError;

  // Read many blocks at a time, but compare and show the progress block by
  // block, so results and progress stay those of 4096-byte blocks. The
  // buffers are no larger than the file and left uninitialised: a small
  // file costs no more than before.
  const uint32_t size = static_cast<uint32_t>(std::min<int32_t>(length, kChunk));
  std::unique_ptr<char[]> a(new char[size]);
  std::unique_ptr<char[]> b(new char[size]);
  int32_t remaining = length;
  while (remaining > 0 && result == ByteCheck::Same) {
    const uint32_t chunk = static_cast<uint32_t>(std::min<int32_t>(remaining, kChunk));
    if (!first->Read(a.get(), chunk) || !second->Read(b.get(), chunk)) return ByteCheck::ReadError;
    for (uint32_t at = 0; at < chunk && result == ByteCheck::Same; at += kBlock) {
      const uint32_t n = std::min(chunk - at, kBlock);
      remaining -= static_cast<int32_t>(n);
      if (window) window->SetProgressValue(length - remaining);
      if (!SameBytes(a.get() + at, b.get() + at, n)) result = ByteCheck::BytesDiffer;
    }
  }
  if (window) window->RepaintList(Control::CheckList);
  return result;
}

}  // namespace ordovan
