// ordovan-lint: checks a program folder (KOZPONT.DEF, INSTALL\) on any
// system, and with --machine shows what Ordovan would do on a described
// machine.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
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

// What the command line asks for.
struct Options {
  bool json = false, sarif = false, strict = false;
  bool colour = ORDOVAN_ISATTY() && !std::getenv("NO_COLOR");
  std::string folder, machineFile;
};

// Reads the arguments; an exit status when the command is already done
// (--versions, --help) or wrong.
std::optional<int> ParseArguments(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--json") {
      o.json = true;
    } else if (a == "--sarif") {
      o.sarif = true;
    } else if (a == "--strict") {
      o.strict = true;
    } else if (a == "--no-color") {
      o.colour = false;
    } else if (a == "--machine" && i + 1 < argc) {
      o.machineFile = argv[++i];
    } else if (a == "--versions" && i + 1 < argc) {
      return PrintVersions(argv[++i]);
    } else if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (!a.empty() && a[0] != '-' && o.folder.empty()) {
      o.folder = a;
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }
  if (o.folder.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(o.folder, ec)) {
    std::cerr << "ordovan-lint: " << o.folder << " is not a folder\n";
    return 2;
  }
  return std::nullopt;
}

// The machine of --machine FILE; false (with the reasons on stderr) when
// the file cannot be read or is wrong.
bool ReadMachine(const std::string& machineFile, ordovan::lint::MachineDescription& machine) {
  using namespace ordovan::lint;
  std::ifstream in(machineFile, std::ios::binary);
  if (!in) {
    std::cerr << "ordovan-lint: cannot read " << machineFile << "\n";
    return false;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<MachineError> errors;
  machine = ParseMachineDescription(text, errors);
  for (const MachineError& e : errors)
    std::cerr << machineFile << ":" << e.Line << ": " << e.Message << "\n";
  return errors.empty();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ordovan::lint;
  Options o;
  if (const std::optional<int> done = ParseArguments(argc, argv, o)) return *done;
  MachineDescription machine;
  if (!o.machineFile.empty() && !ReadMachine(o.machineFile, machine)) return 2;

  const ProductFolder product(o.folder);
  Report report;
  report.Folder = o.folder;
  report.Findings = LintProgramFolder(product, machine);
  DryRunResult dry;
  if (!o.machineFile.empty()) {
    dry = DryRun(product, machine);
    report.Dry = &dry;
    report.Machine = &machine;
  }
  std::cout << (o.sarif ? FormatSarif(report) : o.json ? FormatJson(report) : FormatText(report, o.colour));
  return ExitStatus(report.Findings, o.strict);
}
