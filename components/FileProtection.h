// Windows File Protection: whether Windows guards a file, and may put its
// own copy back after the program replaced it.
#pragma once

#include <cstdint>
#include <string>

namespace ordovan {

class FileProtectionPort;

struct ProtectionAnswer {
  enum Kind { Protected, NotProtected, QueryFailed };
  Kind kind = NotProtected;
  uint32_t error = 0;  // QueryFailed: the system's error code
};

// "Not found among the protected files" is an answer, not a failure.
ProtectionAnswer AskFileProtection(FileProtectionPort& protection, const std::string& path);
// What a failed query says, for a debugger.
std::string DescribeFailure(const ProtectionAnswer& answer);

}  // namespace ordovan
