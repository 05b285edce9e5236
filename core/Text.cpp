#include "core/Text.h"

#include <array>
#include <cstdint>

namespace ordovan {

namespace {

// Byte -> its upper-case byte in code page 1250.
constexpr std::array<uint8_t, 256> MakeUpperTable() {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(i);
  for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<uint8_t>(c - 'a' + 'A');
  // š ś ť ž ź, ł ą ş ľ ż
  constexpr uint8_t lower[] = {0x9A, 0x9C, 0x9D, 0x9E, 0x9F, 0xB3, 0xB9, 0xBA, 0xBE, 0xBF};
  constexpr uint8_t upper[] = {0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0xA3, 0xA5, 0xAA, 0xBC, 0xAF};
  for (size_t k = 0; k < sizeof lower; ++k) t[lower[k]] = upper[k];
  // ŕ á â ă ä ĺ ć ç č é ę ë ě í î ď đ ń ň ó ô ő ö, ř ů ú ű ü ý ţ: 0x20 below
  // their upper-case letters; ÷ (0xF7) and ß (0xDF) have none, ˙ (0xFF) is
  // no letter.
  for (int c = 0xE0; c <= 0xFE; ++c)
    if (c != 0xF7) t[c] = static_cast<uint8_t>(c - 0x20);
  return t;
}

constexpr std::array<uint8_t, 256> kUpper = MakeUpperTable();

}  // namespace

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string UpperCp1250(const std::string& text) {
  std::string s = text;
  for (char& c : s) c = static_cast<char>(kUpper[static_cast<uint8_t>(c)]);
  return s;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

}  // namespace ordovan
