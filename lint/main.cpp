// ordovan-lint: checks a program folder (KOZPONT.DEF, INSTALL\) on any
// system, and with --machine shows what Ordovan would do on a described
// machine.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#ifdef _WIN32
#include <io.h>
#define ORDOVAN_ISATTY() (_isatty(_fileno(stdout)) != 0)
#else
#include <unistd.h>
#define ORDOVAN_ISATTY() (isatty(fileno(stdout)) != 0)
#endif

#include "lint/DryRun.h"
#include "lint/Lint.h"
#include "lint/Machine.h"
#include "lint/PeVersion.h"
#include "lint/Report.h"

namespace {

constexpr const char* kUsage =
    "usage: ordovan-lint [--json | --sarif] [--strict] [--no-color] [--machine FILE] PROGRAM_FOLDER\n"
    "       ordovan-lint --versions LIST   (the version Ordovan reads, for each file named in LIST)\n"
    "Checks KOZPONT.DEF and INSTALL\\ of a program folder. Exit status: 0 clean,\n"
    "1 warnings (with --strict), 2 errors or a usage problem.\n";

// One file path a line in, "index<TAB>a.b.c.d" or "index<TAB>-" out: the
// version version.dll gives Ordovan, as the lint reads it.
int PrintVersions(const char* listFile) {
  std::ifstream list(listFile, std::ios::binary);
  if (!list) {
    std::cerr << "ordovan-lint: cannot read " << listFile << "\n";
    return 2;
  }
  std::string path;
  for (long n = 0; std::getline(list, path); ++n) {
    if (!path.empty() && path.back() == '\r') path.pop_back();
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    std::optional<ordovan::lint::PeFileVersion> v;
    if (!ec) {
      ordovan::lint::FileSource source(path, size);
      v = ordovan::lint::ReadPeFileVersion(source);
    }
    std::cout << n << "\t" << (v ? v->Text() : "-") << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ordovan::lint;
  bool json = false, sarif = false, strict = false, colour = ORDOVAN_ISATTY() && !std::getenv("NO_COLOR");
  std::string folder, machineFile;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--json") {
      json = true;
    } else if (a == "--sarif") {
      sarif = true;
    } else if (a == "--strict") {
      strict = true;
    } else if (a == "--no-color") {
      colour = false;
    } else if (a == "--machine" && i + 1 < argc) {
      machineFile = argv[++i];
    } else if (a == "--versions" && i + 1 < argc) {
      return PrintVersions(argv[++i]);
    } else if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (!a.empty() && a[0] != '-' && folder.empty()) {
      folder = a;
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }
  if (folder.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    std::cerr << "ordovan-lint: " << folder << " is not a folder\n";
    return 2;
  }

  MachineDescription machine;
  if (!machineFile.empty()) {
    std::ifstream in(machineFile, std::ios::binary);
    if (!in) {
      std::cerr << "ordovan-lint: cannot read " << machineFile << "\n";
      return 2;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<MachineError> errors;
    machine = ParseMachineDescription(text, errors);
    for (const MachineError& e : errors)
      std::cerr << machineFile << ":" << e.Line << ": " << e.Message << "\n";
    if (!errors.empty()) return 2;
  }

  const ProductFolder product(folder);
  Report report;
  report.Folder = folder;
  report.Findings = LintProgramFolder(product, machine);
  DryRunResult dry;
  if (!machineFile.empty()) {
    dry = DryRun(product, machine);
    report.Dry = &dry;
    report.Machine = &machine;
  }
  std::cout << (sarif ? FormatSarif(report) : json ? FormatJson(report) : FormatText(report, colour));
  return ExitStatus(report.Findings, strict);
}
