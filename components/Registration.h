// Registration of a copied component (EXE server, type library, DLL/OCX
// server) and, in verbose runs, its verification.
#pragma once

#include <string>

#include "components/PassLine.h"
#include "core/Run.h"

namespace ordovan {

// Registers the component once (copied or skipped); each registration
// call goes into the line's outcome, marked for the report
// (ReportRegistrations). A DLL/OCX registration refused for lack of rights
// ends the run: the end is returned, for the caller to pass up.
[[nodiscard]] Ending RegisterComponent(Run& run, PassLine& line);
// Verbose runs: registers type libraries and DLL/OCX servers again; only
// the calls of lines that have no report yet are marked for the report.
// Leaves the line's report flag as it was.
[[nodiscard]] Ending VerifyRegistration(Run& run, PassLine& line);
// True for the registration kinds that load or start the installed file
// (a DLL/OCX or EXE server, a type library).
bool LoadsTheInstalledFile(const std::string& kind);

}  // namespace ordovan
