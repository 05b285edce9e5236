// WININIT.INI merge on Windows 98: an arbitrary WININIT.INI, and the first
// byte picks a failing platform call (0: none, 1 to 31: that call). Whatever happens, every
// line stays, except older entries for the same file.
#include <cstdint>

#include "bench/fuzzers/FuzzSupport.h"
#include "components/ComponentPass.h"
#include "components/ReplaceAtRestart.h"

using namespace ordovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz::Machine x;
  x.m.SetOs(1, 4, 10);
  x.run.Prepare([&](RunSetup& s) { s.Os = OsCode::Win98; });
  const std::string ini = "C:\\WINDOWS\\WININIT.INI";
  const std::string before = fuzz::Text(data + 1, size - 1);
  x.m.AddFile(ini, before);
  x.m.AddFile("C:\\PROD\\APP\\INSTALL\\X.DL_", "new");
  x.m.AddFile("C:\\WINDOWS\\system32\\X.DLL", "old").InUse = true;
  x.m.failAt = data[0] % 32;  // the merge makes fewer calls than that

  ScheduleReplaceAtRestart(x.run, "C:\\PROD\\APP\\INSTALL", "X.DL_", "C:\\WINDOWS\\system32", "X.DLL");

  FUZZ_CHECK(x.m.HasFile(ini));
  std::vector<std::string> after = fuzz::ReaderLines(x.m.Content(ini));
  std::set<std::string> kept;
  for (const std::string& l : after) kept.insert(sim::Upper(l));
  const std::string dropped = "C:\\WINDOWS\\system32\\X.DLL=";
  for (const std::string& l : fuzz::ReaderLines(before)) {
    if (l.compare(0, dropped.size(), dropped) == 0) continue;
    FUZZ_CHECK(kept.count(sim::Upper(l)) == 1);
  }
  return 0;
}
