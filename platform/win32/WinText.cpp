/*
 * Converts text between a byte code page and UTF-16 in two passes: a measuring call with no buffer
 * gives the length, then a second call fills a buffer of exactly that size.
 */
#include "platform/win32/WinText.h"

#include "platform/win32/Win32Trace.h"

namespace ordovan {

std::wstring ToWide(const std::string& text, UINT codePage) {
  // Empty input returns at once, before any call, so it is never traced as a failure.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = ::MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  // A failed measure is traced and gives empty text, the same result as empty input.
  if (n <= 0) {
    TraceFailure("MultiByteToWideChar");
    return {};
  }
  std::wstring wide(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), n);
  return wide;
}

std::string FromWide(const std::wstring& text, UINT codePage) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = ::WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) {
    TraceFailure("WideCharToMultiByte");
    return {};
  }
  std::string bytes(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(codePage, 0, text.data(), size, bytes.data(), n, nullptr, nullptr);
  return bytes;
}

}  // namespace ordovan
