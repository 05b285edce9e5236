// The whole-number rule: how a numeric text of a file (a size, a version
// part, a service-pack number, a version marker) is read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ordovan {

// The leading decimal number of the text (leading blanks skipped, a sign
// allowed, reading stops at the first character that cannot continue the
// number, no number gives 0), rounded half to even. Empty when it does not
// fit in 32 bits (an overflow).
std::optional<int32_t> ReadWholeNumber(const std::string& text);

// True when the text, less blanks at either end, is a whole number and
// nothing else: an optional sign and at least one digit.
bool IsWholeNumberText(const std::string& text);

}  // namespace ordovan
