// Texts as the in-memory machine holds them: bytes in code page 1250 (the
// Hungarian machine's ANSI code page), names folded to upper case as
// Windows folds them, lines split as the files port reads them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ordovan::sim {

// UTF-8 -> code page 1250.
std::string Cp1250(const std::string& utf8);

// Paths and registry names compare in upper case, folded as Windows folds
// code page 1250.
std::string Upper(const std::string& s);

// The next line of a text from pos, as the files port reads text: CR LF, CR
// or LF ends it. False at the end of the text.
bool NextLine(const std::string& text, size_t& pos, std::string& line);
// A text split the way the line readers split it; the last line needs no
// end.
std::vector<std::string> ReaderLines(const std::string& content);

}  // namespace ordovan::sim
