#include "core/Numbers.h"

namespace ordovan {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The parts of the number at the start of a text.
struct LeadingNumber {
  bool negative = false;
  bool digits = false;    // any digit, of the whole part or of the fraction
  uint64_t whole = 0;     // exact until it is certainly too large
  int firstFraction = -1;  // the first digit after the point, -1 without one
  bool moreAfterFirst = false;  // a non-zero digit after the first fraction digit
  size_t end = 0;               // where the number ends
};

LeadingNumber ScanNumber(const std::string& text) {
  LeadingNumber n;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    n.negative = text[i] == '-';
    ++i;
  }
  constexpr uint64_t kCap = uint64_t{1} << 40;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    n.digits = true;
    if (n.whole < kCap) n.whole = n.whole * 10 + static_cast<uint64_t>(text[i] - '0');
  }
  n.end = i;
  // Only whether the fraction is below, at or above one half matters.
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && IsDigit(text[i]); ++i) {
      n.digits = true;
      if (n.firstFraction < 0)
        n.firstFraction = text[i] - '0';
      else if (text[i] != '0')
        n.moreAfterFirst = true;
    }
  }
  return n;
}

}  // namespace

std::optional<int32_t> ReadWholeNumber(const std::string& text) {
  const LeadingNumber n = ScanNumber(text);
  if (!n.digits) return 0;

  uint64_t whole = n.whole;
  bool up = false;
  if (n.firstFraction > 5 || (n.firstFraction == 5 && n.moreAfterFirst)) up = true;
  else if (n.firstFraction == 5) up = (whole % 2) == 1;  // a half goes to the even neighbour
  if (up) ++whole;

  const uint64_t limit = n.negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
  if (whole > limit) return std::nullopt;
  const int64_t value = n.negative ? -static_cast<int64_t>(whole) : static_cast<int64_t>(whole);
  return static_cast<int32_t>(value);
}

bool IsWholeNumberText(const std::string& text) {
  const LeadingNumber n = ScanNumber(text);
  // Digits of the whole part only, then nothing but blanks.
  if (n.end == 0 || !IsDigit(text[n.end - 1])) return false;
  return text.find_first_not_of(' ', n.end) == std::string::npos;
}

}  // namespace ordovan
