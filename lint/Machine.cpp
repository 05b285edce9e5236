/*
 * Reads a machine description into a MachineDescription, starting from that struct's defaults.
 * Each line that is neither blank nor starting with # must be "key = value"; keys are matched
 * after upper-casing, so "file" and "FILE" are the same key. A line that cannot be read adds one
 * MachineError with its 1-based number, and parsing goes on with the next line. FILE values are
 * split on '|' by ReadFile, and their version text goes through ParseFourPartVersion.
 */
#include "lint/Machine.h"

#include <charconv>

#include "core/Text.h"
#include "lint/Text.h"

namespace ordovan::lint {

namespace {

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// from_chars skips no blanks and takes no '+', so the whole string must be digits: "", " 5" and
// "+5" all fail, and so does a value too big for int64. The v < 0 test rejects a leading '-'.
std::optional<int64_t> Number(const std::string& s) {
  int64_t v = 0;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, v);
  if (ec != std::errc() || p != end || v < 0) return std::nullopt;
  return v;
}

std::optional<bool> YesNo(const std::string& s) {
  const std::string u = UpperCp1250(s);
  if (u == "YES" || u == "TRUE" || u == "1") return true;
  if (u == "NO" || u == "FALSE" || u == "0") return false;
  return std::nullopt;
}

// At least three characters stay, so a drive root "C:\" keeps its backslash, while "C:\PROD\\"
// becomes "C:\PROD".
std::string StripTrailingSep(std::string s) {
  while (s.size() > 3 && (s.back() == '\\' || s.back() == '/')) s.pop_back();
  return s;
}

// "PATH | version 1.2.3.4 | size 10 | in-use | hidden | read-only"
bool ReadFile(const std::string& value, int line, MachineFile& f, std::string& error) {
  // The first part is the path. Each later part is a key, then an optional blank and argument.
  // IN-USE, HIDDEN and READ-ONLY take no argument, so "hidden yes" is an unknown property.
  size_t start = 0;
  bool first = true;
  for (;;) {
    const size_t bar = value.find('|', start);
    const std::string part =
        Trim(value.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (first) {
      // Only ":\" after the first character is checked; the drive letter itself is not.
      if (part.size() < 3 || part[1] != ':' || part[2] != '\\') {
        error = "a file needs a full Windows path such as C:\\WINDOWS\\X.DLL";
        return false;
      }
      f.Path = part;
      first = false;
    } else {
      const size_t blank = part.find(' ');
      const std::string key = UpperCp1250(part.substr(0, blank));
      const std::string arg = blank == std::string::npos ? "" : Trim(part.substr(blank + 1));
      if (key == "VERSION") {
        if (!ParseFourPartVersion(arg)) {
          error = "version must be four numbers 0 to 65535: " + arg;
          return false;
        }
        f.Version = arg;
      } else if (key == "SIZE") {
        auto n = Number(arg);
        if (!n || *n > 0x7FFFFFFF) {
          error = "size must be a number of bytes: " + arg;
          return false;
        }
        f.Size = *n;
      } else if (key == "IN-USE" && arg.empty()) {
        f.InUse = true;
      } else if (key == "HIDDEN" && arg.empty()) {
        f.Hidden = true;
      } else if (key == "READ-ONLY" && arg.empty()) {
        f.ReadOnly = true;
      } else {
        error = "unknown file property: " + part;
        return false;
      }
    }
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  // Line is set only when every part was read.
  f.Line = line;
  return true;
}

}  // namespace

// Splits on '.'. An empty part, as in "1..2.3" or a trailing dot, fails in Number. "1.2.3" fails
// on the count of parts.
std::optional<std::vector<uint16_t>> ParseFourPartVersion(const std::string& text) {
  std::vector<uint16_t> parts;
  size_t start = 0;
  for (;;) {
    const size_t dot = text.find('.', start);
    auto n = Number(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (!n || *n > 65535) return std::nullopt;
    parts.push_back(static_cast<uint16_t>(*n));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  if (parts.size() != 4) return std::nullopt;
  return parts;
}

MachineDescription ParseMachineDescription(const std::string& text,
                                           std::vector<MachineError>& errors) {
  MachineDescription d;
  int n = 0;
  for (const std::string& raw : SplitLines(text)) {
    ++n;
    const std::string line = Trim(raw);
    // # starts a comment only as the first non-blank character of a line; a # after a value stays
    // part of the value.
    if (line.empty() || line[0] == '#') continue;
    // The first '=' splits the line, so a value may itself contain '='.
    const size_t eq = line.find('=');
    if (eq == std::string::npos) {
      errors.push_back({n, "expected key = value"});
      continue;
    }
    const std::string key = UpperCp1250(Trim(line.substr(0, eq)));
    const std::string value = Trim(line.substr(eq + 1));
    std::string error;
    if (key == "OS") {
      if (value.size() == 1 && value[0] >= '0' && value[0] <= '6')
        d.OsCode = value;
      else
        error = "os must be a code 0 to 6";
    } else if (key == "WINDOWS") {
      d.WindowsFolder = StripTrailingSep(value);
    } else if (key == "SYSTEM") {
      d.SystemFolder = StripTrailingSep(value);
    } else if (key == "COMMON-FILES") {
      d.CommonFilesFolder = StripTrailingSep(value);
    } else if (key == "PROGRAM") {
      // Unlike WINDOWS, SYSTEM and COMMON-FILES, which are taken as given, PROGRAM must go below a
      // drive: "C:\" alone is too short.
      if (value.size() < 4 || value[1] != ':' || value[2] != '\\')
        error = "program must be a full folder below a drive, such as C:\\PROD\\APP";
      else
        d.ProgramFolder = StripTrailingSep(value);
    } else if (key == "VERBOSE" || key == "FULL-CHECK" || key == "RESTARTED") {
      auto b = YesNo(value);
      if (!b)
        error = key + " must be yes or no";
      else
        (key == "VERBOSE" ? d.Verbose : key == "FULL-CHECK" ? d.FullCheck : d.Restarted) = *b;
    } else if (key == "FILE") {
      MachineFile f;
      // On failure ReadFile has filled error, and the file is left out.
      if (ReadFile(value, n, f, error)) d.Files.push_back(f);
    } else {
      // The message keeps the key as it was typed, not upper-cased.
      error = "unknown key " + Trim(line.substr(0, eq));
    }
    if (!error.empty()) errors.push_back({n, error});
  }
  // A full check is a verbose run.
  if (d.FullCheck) d.Verbose = true;
  return d;
}

}  // namespace ordovan::lint
