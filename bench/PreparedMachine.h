// The in-memory machine and a run on it as the preparation leaves it, for
// the fuzz targets and the micro-benchmarks: an XP machine with the product
// in C:\PROD\APP and the run setup's folders and names filled in.
#pragma once

#include "sim/FakeMachine.h"
#include "startup/Session.h"

namespace ordovan::bench {

struct PreparedMachine {
  sim::FakeMachine m;
  Platform pf{m.platform()};
  Session run{pf};
  PreparedMachine() {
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

}  // namespace ordovan::bench
