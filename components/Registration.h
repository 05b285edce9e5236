// Registration of a copied component (EXE server, type library, DLL/OCX
// server) and, in verbose runs, its verification.
#pragma once

#include <string>

#include "components/PassLine.h"

namespace ordovan {

class Run;

// Reports the copy and registers the component once (copied or skipped).
// A DLL/OCX registration refused for lack of rights ends the program.
void RegisterComponent(Run& run, PassLine& line);
// Verbose runs: registers type libraries and DLL/OCX servers again and
// reports lines that have no report yet. Leaves the line's report flag as
// it was.
void VerifyRegistration(Run& run, PassLine& line);
// True for the registration kinds that load or start the installed file
// (a DLL/OCX or EXE server, a type library).
bool LoadsTheInstalledFile(const std::string& kind);

}  // namespace ordovan
