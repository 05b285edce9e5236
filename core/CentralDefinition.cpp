#include "core/CentralDefinition.h"

#include "core/Paths.h"
#include "core/Run.h"
#include "core/RunLog.h"
#include "core/Texts.h"

namespace ordovan {

std::string CentralFieldOf(const std::string& sFileContent, int32_t nField) {
  const std::string content =
      sFileContent.size() >= 2 ? sFileContent.substr(0, sFileContent.size() - 2) : std::string();
  std::string work = ";" + content;
  std::string result;
  for (int32_t i = 1; i <= nField; ++i) {
    size_t p = work.find(';');
    if (p == std::string::npos) continue;
    work = work.substr(p + 1, 2048);
    if (i == nField) {
      size_t q = work.find(';');
      result = q == std::string::npos ? work : work.substr(0, q);
    }
  }
  return result;
}

bool IsPlainFolderName(const std::string& sName) {
  if (sName.empty() || sName[0] == '\\') return false;
  if (sName.find("..") != std::string::npos) return false;
  for (unsigned char c : sName)
    if (c == '/' || c == ':' || c < 0x20 || c == 0x7F) return false;
  return true;
}

std::string GetCentralField(Run& run, int32_t nField) {
  const auto content = run.platform.files.ReadAll(JoinPath(run.ProgramFolder(), "KOZPONT.DEF"));
  const std::string result = content ? CentralFieldOf(*content, nField) : std::string();
  WriteLog(run, run.Text(tx::CentralFieldLog) + result);
  return result;
}

}  // namespace ordovan
