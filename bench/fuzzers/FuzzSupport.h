// Shared by the fuzz targets: a fresh in-memory machine and run, and a
// check that aborts (so libFuzzer keeps the input) when a rule is broken.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>
#include <string>

#include "bench/PreparedMachine.h"
#include "sim/FakeMachine.h"

namespace ordovan::fuzz {

#define FUZZ_CHECK(cond)                                                   \
  do {                                                                     \
    if (!(cond)) {                                                         \
      std::fprintf(stderr, "%s:%d: broken rule: %s\n", __FILE__, __LINE__, \
                   #cond);                                                 \
      std::abort();                                                        \
    }                                                                      \
  } while (0)

using Machine = bench::PreparedMachine;

inline std::string Text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

using sim::ReaderLines;

}  // namespace ordovan::fuzz
