// Text helpers that every part of the program shares: texts are bytes in
// the machine's ANSI code page (1250 on the Hungarian machines).
#pragma once

#include <string>

namespace ordovan {

// The text without blanks at either end (only blanks: tabs stay).
std::string Trim(const std::string& text);

// Upper case as Windows folds code page 1250 text: a-z and the accented
// letters (á -> Á, ő -> Ő, ű -> Ű, š -> Š, ł -> Ł, ...); every other byte
// stays as it is.
std::string UpperCp1250(const std::string& text);

// A path in double quotes, as every command line and registry value that
// names a program carries it: unquoted, a path with blanks lets Windows try
// C:\Program.exe first.
std::string Quoted(const std::string& path);

}  // namespace ordovan
