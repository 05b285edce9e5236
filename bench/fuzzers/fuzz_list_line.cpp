// A line of INSTALL.LST: the splitter, the OS filter and name, the folder
// macros, the whole-number rule and the version text.
#include <cstdint>

#include "bench/fuzzers/FuzzSupport.h"
#include "components/ModGetDLLVersion.h"
#include "components/PathMacros.h"
#include "components/modUtility.h"
#include "core/Numbers.h"

using namespace ordovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::Machine* machine = new fuzz::Machine;
  const std::string text = fuzz::Text(data, size);

  ComponentLine line;
  ParseListLine(text, line);
  if (text.empty() || text[0] == ';') {
    FUZZ_CHECK(line.sFileName.empty() && line.sOS == "A" && line.sSourceName.empty());
    return 0;
  }
  for (const std::string* f : {&line.sFileName, &line.sFolder, &line.sRegister, &line.sField4,
                               &line.sSize, &line.sVersion, &line.sOS, &line.sSourceName})
    FUZZ_CHECK(f->find(',') == std::string::npos);
  FUZZ_CHECK(text.compare(0, line.sFileName.size(), line.sFileName) == 0);
  if (text.find(',') == std::string::npos) FUZZ_CHECK(line.sFileName == text);

  OsMatches(line.sOS, machine->run.state.Os);
  FUZZ_CHECK(!OsName(line.sOS).empty());
  FileExtension(line.sFileName);
  ReadWholeNumber(line.sSize);

  const std::string folder = ExpandFolderMacros(machine->run, line.sFolder);
  FUZZ_CHECK(!folder.empty() && folder.back() == '\\');

  if (std::optional<VersionInfo> v = ParseVersion(line.sVersion)) {
    VersionInfo same = *v;
    FUZZ_CHECK(!IsOlderVersion(*v, same));
    FUZZ_CHECK(ParseVersion(v->Text).has_value());
  }
  return 0;
}
