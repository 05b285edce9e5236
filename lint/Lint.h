// The checks of a program folder: KOZPONT.DEF, INSTALL\INSTALL.LST and
// INSTALL\TELEP.DEF, each read with the program's own routines.
#pragma once

#include <string>
#include <vector>

#include "lint/Machine.h"
#include "lint/Product.h"

namespace ordovan::lint {

enum class Severity { Warning, Error };

struct Finding {
  std::string File;  // relative to the program folder, "/" between folders
  int Line = 0;      // 0: the file as a whole
  Severity Level = Severity::Warning;
  std::string Code;     // short stable id, e.g. "list.register"
  std::string Message;  // plain English (UTF-8)
};

// Where the findings of one line of one file go.
class LineFindings {
 public:
  LineFindings(std::vector<Finding>& out, const char* file, int line)
      : out_(out), file_(file), line_(line) {}
  void Add(Severity level, const std::string& code, const std::string& message) const {
    out_.push_back({file_, line_, level, code, message});
  }
  int Line() const { return line_; }

 private:
  std::vector<Finding>& out_;
  const char* file_;
  int line_;
};

inline constexpr const char* kCentralFile = "KOZPONT.DEF";
inline constexpr const char* kListFile = "INSTALL/INSTALL.LST";
inline constexpr const char* kTelepFile = "INSTALL/TELEP.DEF";

std::vector<Finding> CheckCentral(const ProductFolder& product);
std::vector<Finding> CheckComponentList(const ProductFolder& product, Simulation& sim);
std::vector<Finding> CheckStartMenu(const ProductFolder& product, Simulation& sim);

// All three, in file order; the machine gives the folders the macros stand
// for (the default description when none was given).
std::vector<Finding> LintProgramFolder(const ProductFolder& product,
                                       const MachineDescription& machine);

}  // namespace ordovan::lint
