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

// A text for the report: quoted, blanks kept visible.
std::string Quote(const std::string& utf8);

}  // namespace ordovan::lint
