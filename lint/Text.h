// Small text helpers of the lint: code page 1250 to UTF-8, line splitting
// as the program's own line reader does it, case rules of Windows paths.
#pragma once

#include <string>
#include <vector>

namespace ordovan::lint {

// Bytes in the Hungarian ANSI code page (1250) as UTF-8, for the report.
std::string Cp1250ToUtf8(const std::string& ansi);

// Lines as the program reads a text file: a line ends at CR LF, at a lone
// CR or at a lone LF; a last line without its end still counts.
std::vector<std::string> SplitLines(const std::string& content);

// Two code page 1250 texts alike but for letter case, as Windows folds them.
bool EqualsNoCase(const std::string& a, const std::string& b);

// UTF-8 names compared as Windows compares them on a Hungarian machine:
// without regard to case in code page 1250 (Á and á, Ő and ő are one
// letter); characters outside the code page must match exactly.
bool EqualsNoCaseCp1250(const std::string& utf8a, const std::string& utf8b);

// True when the bytes are valid UTF-8 with at least one character beyond
// ASCII: a file saved as UTF-8, which the program reads as code page 1250.
bool IsUtf8BeyondAscii(const std::string& bytes);
// UTF-8 to code page 1250; characters it lacks become "?".
std::string Utf8ToCp1250(const std::string& utf8);

// A text for the report: quoted; control characters, and blanks at either
// end, shown as \xNN so nothing reaches the terminal raw.
std::string Quote(const std::string& utf8);
// The same escapes without the quotes.
std::string Escape(const std::string& utf8);

}  // namespace ordovan::lint
