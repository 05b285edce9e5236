/*
 * Reads the numbered ";" fields out of KOZPONT.DEF's text, checks a folder name taken from it, and
 * writes a field's value as a run-log line.
 */
#include "core/CentralDefinition.h"

#include "core/Run.h"
#include "core/RunLog.h"
#include "core/Texts.h"

namespace ordovan {

std::string CentralFieldOf(const std::string& fileText, int32_t field) {
  // The last two characters are dropped whatever they are, so text shorter than two gives "" for
  // every field.
  const std::string content =
      fileText.size() >= 2 ? fileText.substr(0, fileText.size() - 2) : std::string();
  // With the added ";", the text "a;b;c" gives "b" for field 2 and "" for field 4, since no fourth
  // ";" is found. A field number below 1 also gives "".
  std::string work = ";" + content;
  std::string result;
  for (int32_t i = 1; i <= field; ++i) {
    size_t p = work.find(';');
    if (p == std::string::npos) continue;
    // Each step keeps at most 2048 characters of what follows the ";".
    work = work.substr(p + 1, 2048);
    if (i == field) {
      size_t q = work.find(';');
      result = q == std::string::npos ? work : work.substr(0, q);
    }
  }
  return result;
}

bool IsPlainFolderName(const std::string& name) {
  if (name.empty() || name[0] == '\\') return false;
  if (name.find("..") != std::string::npos) return false;
  for (unsigned char c : name)
    if (c == '/' || c == ':' || c < 0x20 || c == 0x7F) return false;
  return true;
}

void LogCentralField(Run& run, const std::string& value) {
  WriteLog(run, run.Text(tx::CentralFieldLog) + value);
}

}  // namespace ordovan
