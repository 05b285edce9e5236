/*
 * Asks Windows File Protection about one path and sorts the reply into three kinds: a false reply
 * with file-not-found means not protected, and any other error code is kept as a failed query.
 */
#include "components/FileProtection.h"

#include "platform/Ports.h"

namespace ordovan {

ProtectionAnswer AskFileProtection(FileProtectionPort& protection, const std::string& path) {
  ProtectionAnswer answer;
  uint32_t lastError = 0;
  if (protection.SfcIsFileProtected(path, lastError)) {
    answer.kind = ProtectionAnswer::Protected;
  } else if (lastError != kErrorFileNotFound) {
    answer.kind = ProtectionAnswer::QueryFailed;
    answer.error = lastError;
  }
  return answer;
}

std::string DescribeFailure(const ProtectionAnswer& answer) {
  return "SfcIsFileProtected returned Win32 error code " + std::to_string(answer.error);
}

}  // namespace ordovan
