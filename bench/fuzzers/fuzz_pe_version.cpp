// ordovan-lint's PE version reader over arbitrary bytes.
#include <cstdint>

#include "bench/fuzzers/FuzzSupport.h"
#include "lint/PeVersion.h"

using namespace ordovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (std::optional<lint::PeFileVersion> v = lint::ReadPeFileVersion(fuzz::Text(data, size)))
    FUZZ_CHECK(!v->Text().empty());
  return 0;
}
