// The full check's byte comparison of an installed file with its stored
// copy.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace ordovan {

class Run;

enum class ByteCheck {
  Same,
  FileMissing,    // one of the two files was not found
  LengthsDiffer,
  BytesDiffer,
  ReadError,      // a file could not be opened or read to its end
};

// True when the result calls for the stored copy: a missing file, another
// length or other bytes. A read error decides nothing.
bool CallsForUpdate(ByteCheck result);

// An error before the comparison opened the files (a length that cannot be
// read); it reaches the caller, which counts it as a difference.
struct BinaryCheckError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Compares the installed file with its stored copy block by block, and
// (unless quiet) shows the file's name and the progress in the check window.
ByteCheck CompareWithStoredCopy(Run& run, const std::string& name, const std::string& installed,
                                const std::string& stored, bool shown = true);
// True when the n bytes at a and at b are the same (no order, only equality;
// faster than memcmp on the byte check's blocks).
bool SameBytes(const char* a, const char* b, size_t n);

}  // namespace ordovan
