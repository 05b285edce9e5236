/*
 * Converts between code page 1250 bytes and UTF-8, compares names without regard to case the way
 * Windows does in that code page, and escapes text for messages. kCp1250High is the one table for
 * bytes 0x80 to 0xFF. Cp1250ToUtf8 indexes it directly, while Utf8ToCp1250 and InCp1250 search it
 * for a character. NextUtf8 and PutUtf8 handle the UTF-8 side, and UpperCp1250Char folds case on
 * decoded characters.
 */
#include "lint/Text.h"

#include <cstdint>

#include "core/Text.h"
#include "sim/FakeMachine.h"

namespace ordovan::lint {

namespace {

// Code page 1250, bytes 0x80 to 0xFF; 0 where the byte has no character.
constexpr uint16_t kCp1250High[128] = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0000, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Writes at most three bytes, so it covers characters up to U+FFFF, which is enough for every
// table value and U+FFFD. For example 0xE9 gives C3 A9.
void PutUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Decodes one UTF-8 character at i; false on a malformed sequence.
bool NextUtf8(const std::string& s, size_t& i, uint32_t& c) {
  // Precondition: i < s.size(). C3 A9 decodes as (0x03 << 6) | 0x29 = 0xE9, and i moves forward by
  // 2. On failure i is left unchanged.
  const auto b = static_cast<uint8_t>(s[i]);
  size_t n = 0;
  if (b < 0x80) {
    c = b, n = 1;
  } else if ((b & 0xE0) == 0xC0) {
    c = b & 0x1F, n = 2;
  } else if ((b & 0xF0) == 0xE0) {
    c = b & 0x0F, n = 3;
  } else if ((b & 0xF8) == 0xF0) {
    c = b & 0x07, n = 4;
  } else {
    return false;
  }
  if (i + n > s.size()) return false;
  for (size_t k = 1; k < n; ++k) {
    const auto t = static_cast<uint8_t>(s[i + k]);
    if ((t & 0xC0) != 0x80) return false;
    c = (c << 6) | (t & 0x3F);
  }
  // Overlong forms and surrogates are no UTF-8.
  if ((n == 2 && c < 0x80) || (n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
      (c >= 0xD800 && c <= 0xDFFF))
    return false;
  i += n;
  return true;
}

// The upper-case form of a character of code page 1250 (Latin-1 letters
// and the pairs of Latin Extended-A); others stay.
uint32_t UpperCp1250Char(uint32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c >= 0x100 && c <= 0x17F) {
    // In these two runs the odd code point is upper case, so 0x17C gives 0x17B. Elsewhere the even
    // one is, so 0x105 gives 0x104.
    const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddUpper) return (c % 2 == 0) ? c - 1 : c;
    return (c % 2 == 1) ? c - 1 : c;
  }
  return c;
}

// Table zeros can never match here, because c is at least 0x80 by this point.
bool InCp1250(uint32_t c) {
  if (c < 0x80) return true;
  for (uint16_t h : kCp1250High)
    if (h == c) return true;
  return false;
}

}  // namespace

std::string Cp1250ToUtf8(const std::string& ansi) {
  std::string out;
  for (char ch : ansi) {
    const auto b = static_cast<uint8_t>(ch);
    if (b < 0x80) {
      out.push_back(ch);
    } else {
      // A byte with no character in the code page becomes U+FFFD rather than being dropped.
      const uint16_t c = kCp1250High[b - 0x80];
      PutUtf8(out, c ? c : 0xFFFD);
    }
  }
  return out;
}

// Uses the simulated machine's own line splitting, so lint sees the same lines the program reads.
std::vector<std::string> SplitLines(const std::string& content) { return sim::ReaderLines(content); }

bool EqualsNoCase(const std::string& a, const std::string& b) {
  return UpperCp1250(a) == UpperCp1250(b);
}

// Compares two UTF-8 names one character at a time, using UpperCp1250Char to fold case.
bool EqualsNoCaseCp1250(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    uint32_t ca = 0, cb = 0;
    // Malformed UTF-8 on either side falls back to a plain byte comparison of the whole strings.
    if (!NextUtf8(a, i, ca) || !NextUtf8(b, j, cb)) return a == b;
    if (ca == cb) continue;
    // A character outside code page 1250 matches only itself.
    if (!InCp1250(ca) || !InCp1250(cb) || UpperCp1250Char(ca) != UpperCp1250Char(cb)) return false;
  }
  // Both strings must be used up, so "AB" against "ABC" is false.
  return i == a.size() && j == b.size();
}

// True only when the whole text decodes as UTF-8 and at least one character is 0x80 or above.
// Empty or pure ASCII text gives false.
bool IsUtf8BeyondAscii(const std::string& bytes) {
  bool beyond = false;
  for (size_t i = 0; i < bytes.size();) {
    uint32_t c = 0;
    if (!NextUtf8(bytes, i, c)) return false;
    beyond = beyond || c >= 0x80;
  }
  return beyond;
}

std::string Utf8ToCp1250(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    uint32_t c = 0;
    // A bad byte becomes '?', and only that one byte is skipped, so decoding picks up again at the
    // next byte.
    if (!NextUtf8(utf8, i, c)) {
      out.push_back('?');
      ++i;
      continue;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    char byte = '?';
    // A character missing from the code page stays '?'.
    for (int k = 0; k < 128; ++k)
      if (kCp1250High[k] == c) byte = static_cast<char>(0x80 + k);
    out.push_back(byte);
  }
  return out;
}

// Control bytes, DEL, and blanks at either end become \xNN, so "  a " gives "\x20\x20a\x20". Text
// of blanks only has every blank escaped. Bytes of 0x80 and above pass through.
std::string Escape(const std::string& utf8) {
  const size_t first = utf8.find_first_not_of(' ');
  const size_t last = utf8.find_last_not_of(' ');
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    const bool edgeBlank = b == ' ' && (first == std::string::npos || i < first || i > last);
    if (b < 0x20 || b == 0x7F || edgeBlank) {
      static const char hex[] = "0123456789ABCDEF";
      out += "\\x";
      out.push_back(hex[b >> 4]);
      out.push_back(hex[b & 15]);
    } else {
      out.push_back(utf8[i]);
    }
  }
  return out;
}

std::string Quote(const std::string& utf8) { return "\"" + Escape(utf8) + "\""; }

}  // namespace ordovan::lint
