// KOZPONT.DEF: the fields the program reads, as its own field rule reads them.
#include "core/CentralDefinition.h"
#include "core/Texts.h"
#include "lint/Lint.h"
#include "lint/Text.h"

namespace ordovan::lint {

namespace {

// The fields the program reads, and what each one is for.
struct ReadField {
  int32_t n;
  const char* role;
};
// A finding on one of these fields is raised to Error, and a finding on any other field stays a
// Warning. The role text also names the field in the messages about empty required fields.
constexpr ReadField kReadFields[] = {{10, "the product name (uninstall entry)"},
                                     {12, "the main program"},
                                     {20, "the application folder"},
                                     {21, "the shared folder"},
                                     {22, "the main program's first argument"}};

// A linear search over the five entries.
bool IsReadField(int32_t n) {
  for (const ReadField& f : kReadFields)
    if (f.n == n) return true;
  return false;
}

// The fields as the author meant them: the text without its final line end,
// split at every ";", no window.
std::vector<std::string> IntendedFields(const std::string& content) {
  // Each ";" ends a field, so n semicolons give n+1 fields. Example: "a;b;" gives "a", "b" and "".
  // An empty text gives one empty field, so the result is never empty, and CheckLineEnd relies on
  // that when it calls back().
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t p = content.find(';', start);
    out.push_back(content.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  return out;
}

// Converts the code page 1250 bytes to UTF-8 for the report. A result over 60 bytes keeps its
// first 57 and gains "...", so what is shown is at most 60 bytes long.
std::string Show(const std::string& ansi) {
  std::string s = Cp1250ToUtf8(ansi);
  if (s.size() > 60) s = s.substr(0, 57) + "...";
  return Quote(s);
}

// What the author wrote: the text less its final line end, whatever it is.
std::string WrittenText(const std::string& bytes) {
  // A final CR LF is removed as a pair. Otherwise a single final CR or LF is removed. Example:
  // "x;y\n" becomes "x;y", and "x;y\r\r" becomes "x;y\r".
  std::string written = bytes;
  if (written.size() >= 2 && written.compare(written.size() - 2, 2, "\r\n") == 0)
    written.resize(written.size() - 2);
  else if (!written.empty() && (written.back() == '\n' || written.back() == '\r'))
    written.pop_back();
  return written;
}

// The program drops the last two characters whatever they are: without CR
// LF the last field loses its own.
void CheckLineEnd(const std::string& bytes, const std::vector<std::string>& intended,
                  const LineFindings& add) {
  // Only an exact CR LF at the very end passes. A lone LF or CR, or no line end at all, is
  // reported.
  const bool crlf = bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0;
  if (crlf) return;
  const int32_t count = static_cast<int32_t>(intended.size());
  const std::string& last = intended.back();
  // Reads the last field from the raw bytes, as the program does. Example: for "a;bc\n" the
  // program drops "c\n", so field 2 reads "b" instead of "bc".
  const std::string read = CentralFieldOf(bytes, count);
  std::string msg = "the file does not end with CR LF: Ordovan drops its last two characters";
  Severity level = Severity::Warning;
  if (read != last) {
    msg += ", so field " + std::to_string(count) + " reads " + Show(read) + " instead of " +
           Show(last);
    // A misread field counts as an Error only when the program uses it. A file that merely lacks
    // CR LF, but whose last field reads correctly, stays a Warning.
    if (IsReadField(count)) level = Severity::Error;
  }
  add.Add(level, "central.line-end", msg);
}

// The 2048-character window: what each field gives with a proper line end.
void CheckWindow(const std::string& written, const std::vector<std::string>& intended,
                 const LineFindings& add) {
  // Appending a proper CR LF means only the 2048-character window can make a field differ here.
  // Line-end trouble is left to CheckLineEnd and is not reported twice.
  const std::string proper = written + "\r\n";
  const int32_t count = static_cast<int32_t>(intended.size());
  // Fields are numbered from 1, while intended is indexed from 0.
  for (int32_t n = 1; n <= count; ++n) {
    const std::string read = CentralFieldOf(proper, n);
    if (read == intended[n - 1]) continue;
    add.Add(IsReadField(n) ? Severity::Error : Severity::Warning, "central.window",
            "field " + std::to_string(n) + " lies beyond the 2048-character window: it reads " +
                Show(read) + " instead of " + Show(intended[n - 1]));
  }
}

// The fields without which the program stops, and the product name.
void CheckRequiredFields(const std::string& bytes, const LineFindings& add) {
  // Each field is read from the raw bytes as the program reads it, so a field lost to a bad line
  // end is also reported here as empty.
  for (int32_t n : {12, 20, 21}) {
    if (!CentralFieldOf(bytes, n).empty()) continue;
    std::string role;
    for (const ReadField& f : kReadFields)
      if (f.n == n) role = f.role;
    add.Add(Severity::Error, "central.damaged",
            "field " + std::to_string(n) + " (" + role + ") is empty: Ordovan stops with \"" +
                std::string(tx::Utf8(tx::CentralDamaged)) + "\" (exit status 201)");
  }
  // Field 20 must also be a single plain folder name. An empty field 20 was already reported by
  // the loop above, so it is skipped here.
  const std::string appFolder = CentralFieldOf(bytes, CentralField::AppFolderName);
  if (!appFolder.empty() && !IsPlainFolderName(appFolder))
    add.Add(Severity::Error, "central.damaged",
            "field 20 (the application folder) reads " + Show(appFolder) +
                ", not one plain folder name (it starts with \\ or holds .., /, : or a control "
                "character): Ordovan stops with \"" + std::string(tx::Utf8(tx::CentralDamaged)) +
                "\" (exit status 201)");
  // Without a product name the run goes on, so this is only a Warning.
  if (CentralFieldOf(bytes, CentralField::ProductName).empty())
    add.Add(Severity::Warning, "central.no-uninstall",
            "field 10 (the product name) is empty: the product gets no proper uninstall entry");
}

// The start-menu rebuild reads the folder names from the INSTALL copy.
void CheckInstallCopy(const ProductFolder& product, const std::string& bytes,
                      std::vector<Finding>& out) {
  const std::optional<std::string> copy = product.Read("INSTALL\\KOZPONT.DEF");
  if (!copy) {
    out.push_back({"INSTALL/KOZPONT.DEF", 0, Severity::Warning, "central.install-copy",
                   "INSTALL/KOZPONT.DEF is missing: start-menu entries expand $(AppPath) and "
                   "$(Shared) with empty folder names"});
    return;
  }
  for (int32_t n : {20, 21}) {
    if (CentralFieldOf(*copy, n) == CentralFieldOf(bytes, n)) continue;
    out.push_back({"INSTALL/KOZPONT.DEF", 1, Severity::Warning, "central.install-copy",
                   "field " + std::to_string(n) + " reads " + Show(CentralFieldOf(*copy, n)) +
                       " here but " + Show(CentralFieldOf(bytes, n)) +
                       " in KOZPONT.DEF: start-menu entries use this copy"});
  }
}

}  // namespace

std::vector<Finding> CheckCentral(const ProductFolder& product) {
  std::vector<Finding> out;
  const std::optional<std::string> file = product.Read("KOZPONT.DEF");
  if (!file) {
    out.push_back({kCentralFile, 0, Severity::Error, "central.missing",
                   "KOZPONT.DEF is missing: Ordovan stops with \"" +
                       std::string(tx::Utf8(tx::CentralMissing)) + "\" (exit status 200)"});
    return out;
  }
  const std::string& bytes = *file;
  const LineFindings add(out, kCentralFile, 1);
  const std::string written = WrittenText(bytes);
  const std::vector<std::string> intended = IntendedFields(written);
  CheckLineEnd(bytes, intended, add);
  // written has already lost its final line end, so any CR or LF left in it lies inside the
  // definition.
  if (written.find_first_of("\r\n") != std::string::npos)
    add.Add(Severity::Warning, "central.line-break",
            "the definition spans several lines: a line break is read as part of a field");
  CheckWindow(written, intended, add);
  CheckRequiredFields(bytes, add);
  // Takes out itself, not add, because its findings belong to INSTALL/KOZPONT.DEF rather than the
  // central file.
  CheckInstallCopy(product, bytes, out);
  return out;
}

}  // namespace ordovan::lint
