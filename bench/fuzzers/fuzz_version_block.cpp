// The version of a file whose version resource is arbitrary bytes, through
// ReadFileVersion on the in-memory machine.
#include <cstdint>

#include "bench/fuzzers/FuzzSupport.h"
#include "components/Versions.h"

using namespace ordovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::Machine* x = new fuzz::Machine;
  const std::string path = "C:\\WINDOWS\\system32\\V.DLL";
  x->m.AddFile(path, "MZ").VersionResource = fuzz::Text(data, size);
  VersionInfo v;
  if (ReadFileVersion(x->run, path, v)) {
    for (int32_t part : {v.Major, v.Minor, v.Build, v.Revision})
      FUZZ_CHECK(part >= 0 && part <= 0xFFFF);
    FUZZ_CHECK(v.Text == std::to_string(v.Major) + "." + std::to_string(v.Minor) + "." +
                             std::to_string(v.Build) + "." + std::to_string(v.Revision));
    FUZZ_CHECK(v.Size == 2);
  } else {
    FUZZ_CHECK(v.Size == -1);
  }
  return 0;
}
