#include "sim/AnsiText.h"

#include <array>
#include <cstdint>

namespace ordovan::sim {

namespace {

// Code page 1250: the Unicode code point of each byte from 0x80 on (0 where
// the byte has none).
constexpr uint16_t kCp1250High[128] = {
      0x20AC, 0,      0x201A, 0,      0x201E, 0x2026, 0x2020, 0x2021, 0,      0x2030, 0x0160,
      0x2039, 0x015A, 0x0164, 0x017D, 0x0179, 0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0,      0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0,
      0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB,
      0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6,
      0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1,
      0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A,
      0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
      0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2,
      0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED,
      0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159,
      0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};

// Unicode code point -> code page 1250 byte; false when the code page has
// no byte for it.
bool FindCp1250Byte(uint32_t cp, unsigned char& byte) {
  if (cp < 0x80) {
    byte = static_cast<unsigned char>(cp);
    return true;
  }
  for (int i = 0; i < 128; ++i)
    if (kCp1250High[i] == cp) {
      byte = static_cast<unsigned char>(0x80 + i);
      return true;
    }
  return false;
}

// Unicode code point -> code page 1250 byte, '?' when not representable
// (WideCharToMultiByte's default character).
unsigned char ToCp1250(uint32_t cp) {
  unsigned char byte = 0;
  return FindCp1250Byte(cp, byte) ? byte : '?';
}

// Upper case of a letter of the Latin-1 and Latin Extended-A blocks, the
// letters that code page 1250 holds; other code points stay.
uint32_t UnicodeUpper(uint32_t cp) {
  if (cp >= 'a' && cp <= 'z') return cp - 0x20;
  if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 0x20;
  // Latin Extended-A pairs its letters upper, lower, except in the runs
  // U+0139..U+0148 and U+0179..U+017E, which start with a lone letter.
  const bool lowerIsOdd = (cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177);
  const bool lowerIsEven = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
  if (lowerIsOdd && cp % 2 == 1) return cp - 1;
  if (lowerIsEven && cp % 2 == 0) return cp - 1;
  return cp;
}

// One byte upper-cased as Windows does for an ANSI text (CharUpperBuffA):
// through the code page to Unicode, the letter's upper case, and back; a
// byte whose upper case the code page lacks stays.
char UpperByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  const uint32_t cp = byte < 0x80 ? byte : kCp1250High[byte - 0x80];
  if (cp == 0) return c;
  const uint32_t upper = UnicodeUpper(cp);
  if (upper == cp) return c;
  unsigned char back = 0;
  return FindCp1250Byte(upper, back) ? static_cast<char>(back) : c;
}

}  // namespace

bool NextLine(const std::string& text, size_t& pos, std::string& line) {
  if (pos >= text.size()) return false;
  size_t e = text.find_first_of("\r\n", pos);
  if (e == std::string::npos) e = text.size();
  line = text.substr(pos, e - pos);
  pos = e + 1;
  if (e < text.size() && text[e] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
  return true;
}

std::string Upper(const std::string& s) {
  // Every name lookup folds: each byte's upper case is worked out once.
  static const std::array<char, 256> upper = [] {
    std::array<char, 256> table{};
    for (int b = 0; b < 256; ++b) table[b] = UpperByte(static_cast<char>(b));
    return table;
  }();
  std::string out = s;
  for (char& c : out) c = upper[static_cast<unsigned char>(c)];
  return out;
}

std::vector<std::string> ReaderLines(const std::string& content) {
  std::vector<std::string> out;
  size_t pos = 0;
  std::string line;
  while (NextLine(content, pos, line)) out.push_back(line);
  return out;
}

std::string Cp1250(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    uint32_t cp;
    int len;
    if (c < 0x80) { cp = c; len = 1; }
    else if ((c >> 5) == 6) { cp = c & 0x1F; len = 2; }
    else if ((c >> 4) == 14) { cp = c & 0x0F; len = 3; }
    else { cp = c & 0x07; len = 4; }
    for (int k = 1; k < len && i + k < utf8.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out.push_back(static_cast<char>(ToCp1250(cp)));
    i += len;
  }
  return out;
}

}  // namespace ordovan::sim
