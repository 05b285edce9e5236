// A line of INSTALL.LST: the splitter, the OS filter and name, the folder
// macros, the whole-number rule and the version text.
#include <cstdint>

#include "bench/fuzzers/FuzzSupport.h"
#include "components/ListLine.h"
#include "components/PathMacros.h"
#include "components/Versions.h"
#include "core/Numbers.h"
#include "core/Paths.h"

using namespace ordovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One prepared machine serves every input and is never deleted; only its run setup's OS and
  // folders are read here.
  static fuzz::Machine* machine = new fuzz::Machine;
  const std::string text = fuzz::Text(data, size);

  ComponentLine line;
  ParseListLine(text, line);
  // Empty text and comment lines must leave the line at its defaults, so the field rules below do
  // not apply to them.
  if (text.empty() || text[0] == ';') {
    FUZZ_CHECK(line.FileName.empty() && line.Os == "A" && line.SourceName.empty());
    return 0;
  }
  // The splitter cuts at every comma, so no field keeps one.
  for (const std::string* f : {&line.FileName, &line.Folder, &line.Register, &line.Field4,
                               &line.Size, &line.Version, &line.Os, &line.SourceName})
    FUZZ_CHECK(f->find(',') == std::string::npos);
  // The file name is always the text's leading part, and the whole text when there is no comma.
  FUZZ_CHECK(text.compare(0, line.FileName.size(), line.FileName) == 0);
  if (text.find(',') == std::string::npos) FUZZ_CHECK(line.FileName == text);

  // These results go unchecked: the calls run so that any input reaches them, and OsName must name
  // every Os text.
  OsMatches(line.Os, machine->run.setup.Os);
  FUZZ_CHECK(!OsName(line.Os).empty());
  FileExtension(line.FileName);
  ReadWholeNumber(line.Size);

  // Whatever macros the folder holds, the expansion is non-empty and ends in a backslash.
  const std::string folder = ExpandFolderMacros(machine->run, line.Folder);
  FUZZ_CHECK(!folder.empty() && folder.back() == '\\');

  // A parsed version is never older than an equal copy, and its Text parses again.
  if (std::optional<VersionInfo> v = ParseVersion(line.Version)) {
    VersionInfo same = *v;
    FUZZ_CHECK(!IsOlderVersion(*v, same));
    FUZZ_CHECK(ParseVersion(v->Text).has_value());
  }
  return 0;
}
