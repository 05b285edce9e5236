// Shared by the fuzz targets: a fresh in-memory machine and run, and a
// check that aborts (so libFuzzer keeps the input) when a rule is broken.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>
#include <string>

#include "startup/Session.h"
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

// An XP machine with the product in C:\PROD\APP and the run setup's folders
// as the preparation leaves them.
struct Machine {
  sim::FakeMachine m;
  Platform pf{m.platform()};
  Session run{pf};
  Machine() {
    run.Prepare([](RunSetup& st) {
      st.Os = OsCode::WinXP;
      st.WindowsFolder = "C:\\WINDOWS\\";
      st.SystemFolder = "C:\\WINDOWS\\system32\\";
      st.BaseFolder = "C:\\PROD";
      st.CommonFilesFolder = "C:\\Program Files\\Common Files\\";
      st.AppFolderName = "TERMAPP";
      st.SharedFolderName = "KOZOS";
    });
  }
};

inline std::string Text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

using sim::ReaderLines;

}  // namespace ordovan::fuzz
