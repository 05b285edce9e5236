// KOZPONT.DEF: one numbered field of an arbitrary file content. The first
// two bytes choose the field (1 to 512).
#include <cstdint>

#include "bench/fuzzers/FuzzSupport.h"
#include "core/CentralDefinition.h"

using namespace ordovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t field = 1 + ((data[0] | (data[1] << 8)) % 512);
  const std::string content = fuzz::Text(data + 2, size - 2);
  const std::string value = CentralFieldOf(content, field);
  FUZZ_CHECK(value.size() <= 2048);
  FUZZ_CHECK(value.find(';') == std::string::npos);
  FUZZ_CHECK(content.find(value) != std::string::npos);
  return 0;
}
