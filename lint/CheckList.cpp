// INSTALL.LST: every line through the program's own splitter, macro table,
// version reader and OS filter; the stored copies read from their bytes.
#include <algorithm>
#include <map>
#include <set>

#include "components/Versions.h"
#include "components/PathMacros.h"
#include "components/ListLine.h"
#include "core/Numbers.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "core/Texts.h"
#include "lint/Lint.h"
#include "lint/PeVersion.h"
#include "lint/Text.h"

namespace ordovan::lint {

namespace {

// The registration kinds the program accepts. CheckRegistration compares the field with them byte
// for byte, and NearRegisterKind picks a suggestion from them in this order.
constexpr const char* kRegisterKinds[] = {"$(ExeSelfRegister)", "$(TLBRegister)",
                                          "$(DLLSelfRegister)"};
// The codes CheckSystems tries, in this order; the returned systems, and so the names in a
// duplicate-target warning, follow it.
constexpr const char* kOsCodes[] = {"1", "2", "3", "4", "5", "6", "0"};

// Converts a Windows-1250 field to UTF-8 and quotes it, for use inside a finding's message.
std::string U(const std::string& ansi) { return Quote(Cp1250ToUtf8(ansi)); }

// Levenshtein distance kept in one row: row[j] is the distance between a's first i characters and
// b's first j. For example, "ab" against "b" ends with row = [2, 1], so the distance is 1.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    // diag keeps the previous row's value at j-1 before the loop overwrites it.
    size_t diag = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}

// The registration kind a value was probably meant to be.
const char* NearRegisterKind(const std::string& value) {
  // Blanks and tabs are dropped first, so "$(TLB Register)" matches on the case-insensitive test
  // below.
  std::string squeezed;
  for (char c : value)
    if (c != ' ' && c != '\t') squeezed.push_back(c);
  for (const char* kind : kRegisterKinds)
    if (EqualsNoCase(squeezed, kind)) return kind;
  const char* nearest = nullptr;
  // Only distances 0 to 3 count. The strict less-than keeps the earlier kind of the table on a
  // tie.
  size_t best = 4;  // more edits than this: not a misspelling
  for (const char* kind : kRegisterKinds) {
    // Both sides are upper-cased, so a difference of case alone costs no edit.
    const size_t d = EditDistance(UpperCp1250(squeezed), UpperCp1250(kind));
    if (d < best) best = d, nearest = kind;
  }
  // Null when no kind is within three edits; CheckRegistration then gives a warning with no
  // suggestion.
  return nearest;
}

std::string SystemName(const std::string& code) {
  // Code 0 has its own wording; every other code goes through OsName.
  if (code == "0") return "later Windows (code 0)";
  return Cp1250ToUtf8(OsName(code));
}

bool AllDigits(const std::string& s) {
  // An empty part is not all digits, so "1..2.3" is not a plain version.
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The parts of a dotted text as written.
std::vector<std::string> DottedParts(const std::string& s) {
  // Each dot starts a new part: "1..2" gives three parts with an empty middle one, and an empty
  // text gives one empty part.
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t p = s.find('.', start);
    parts.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  return parts;
}

// The list's text as the program reads it; reports a missing list and a
// byte order mark (which it drops, so that the lines read as meant).
std::optional<std::string> ReadListText(const ProductFolder& product, std::vector<Finding>& out) {
  // Without a list there is nothing to walk; the caller returns with this single finding.
  const std::optional<std::string> list = product.Read(kComponentList);
  if (!list) {
    out.push_back({kListFile, 0, Severity::Error, "list.missing",
                   "INSTALL.LST is missing: Ordovan checks no component and only starts the "
                   "main program"});
    return std::nullopt;
  }
  // The encoding: the program reads the list in the ANSI code page.
  std::string content = *list;
  // On content shorter than three bytes the comparison fails, so a short list is not taken for one
  // with a mark.
  if (content.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    out.push_back({kListFile, 1, Severity::Error, "list.encoding",
                   "INSTALL.LST starts with a UTF-8 byte order mark: Ordovan reads it as the "
                   "characters \"ď»ż\" at the start of line 1 (" +
                       std::string(content.size() > 3 && content[3] == ';'
                                       ? "a comment line that then names a component"
                                       : "part of the first file name") +
                       "); save as Windows-1250 (ANSI), without a byte order mark"});
    content.erase(0, 3);
  }
  return content;
}

// A UTF-8 line of a UTF-8 list, as the author meant it (in the ANSI code
// page). The encoding is named once, at its first line.
std::string IntendedText(const std::string& text, bool& encodingNamed, const LineFindings& add) {
  // encodingNamed belongs to the caller and lives across lines, so only the first UTF-8 line gets
  // this finding, while every such line is still converted.
  if (!encodingNamed) {
    encodingNamed = true;
    add.Add(Severity::Error, "list.encoding",
            "INSTALL.LST is UTF-8 text, not Windows-1250 (ANSI): Ordovan reads this line as " +
                Quote(Cp1250ToUtf8(text)) + " instead of " + Quote(text) +
                ", and cannot find such names; save as Windows-1250");
  }
  // Converted back to the ANSI code page, so the following checks compare names in the program's
  // own encoding.
  return Utf8ToCp1250(text);
}

// True for a line of blanks and control characters only, which the program
// takes for a component of that name.
bool ReportBlankLine(const std::string& text, const LineFindings& add) {
  // Bytes are compared unsigned, because a signed char above 0x7F would be negative and pass the
  // "<= 0x20" test. An empty line never reaches here: the caller skips it first.
  if (!std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<uint8_t>(c) <= 0x20 || static_cast<uint8_t>(c) == 0x7F;
      }))
    return false;
  add.Add(Severity::Error, "list.blank-line",
          "the line holds only " + Quote(Cp1250ToUtf8(text)) +
              ", which is not an empty line: Ordovan takes it for a component of that name "
              "and reports its stored copy missing on every run; delete the line's characters "
              "(only an empty line or a \";\" comment is passed over)");
  return true;
}

// The system codes the line applies to; none is reported.
std::vector<std::string> CheckSystems(const ComponentLine& f, const LineFindings& add) {
  std::vector<std::string> systems;
  // Each code in kOsCodes that OsMatches accepts for the field is kept.
  for (const char* code : kOsCodes)
    if (OsMatches(f.Os, code)) systems.push_back(code);
  if (!systems.empty()) return systems;
  std::string msg = "system field " + U(f.Os) + " matches no system: the line is never processed";
  // The trimmed, upper-cased copy only shapes the hint. A field of " 3 " or "a" gets the advice to
  // write "3" or "A".
  std::string t = UpperCp1250(f.Os);
  // For an all-blank field, find_first_not_of gives npos and the whole text is erased; then
  // find_last_not_of + 1 wraps to 0, and the second erase leaves it empty.
  t.erase(0, t.find_first_not_of(' '));
  t.erase(t.find_last_not_of(' ') + 1);
  if (t == "A" || (t.size() == 1 && t[0] >= '0' && t[0] <= '6'))
    msg += " (the field is compared exactly: write \"" + t + "\")";
  else
    msg += " (use \"A\" for every system or a code 1 to 6)";
  add.Add(Severity::Error, "list.os", msg);
  return systems;
}

// The target folder through the program's macros; a macro it does not know
// is reported.
std::string CheckFolder(Simulation& sim, const ComponentLine& f, const std::string& name,
                        const LineFindings& add) {
  // Expanded with the simulated run's values; any "$(" left over is a macro the expansion did not
  // replace.
  std::string folder = ExpandFolderMacros(sim.run, f.Folder);
  if (folder.find("$(") != std::string::npos) {
    add.Add(Severity::Error, "list.macro",
            "folder " + U(f.Folder) + " keeps a macro Ordovan does not know (macros are "
            "case-sensitive): every run shows \"" + std::string(tx::Utf8(tx::MacroUnknownLead)) +
                Escape(Cp1250ToUtf8(folder)) + tx::Utf8(tx::MacroUnknownTail) + "\" and skips " + name);
  }
  // Returned even with a macro left in it; CheckComponentLine then skips the duplicate-target
  // check.
  return folder;
}

void CheckRegistration(const ComponentLine& f, const std::string& name, const LineFindings& add) {
  if (f.Register.empty()) return;
  for (const char* kind : kRegisterKinds)
    if (f.Register == kind) return;
  // A near miss is an error with a suggestion; anything further off is only a warning.
  if (const char* near = NearRegisterKind(f.Register))
    add.Add(Severity::Error, "list.register",
            "registration " + U(f.Register) + " registers nothing (compared exactly): " + name +
                " is only copied; did you mean \"" + near + "\"?");
  else
    add.Add(Severity::Warning, "list.register",
            "registration " + U(f.Register) + " is no registration kind: " + name +
                " is only copied, and the copy is not reported");
}

// A version written in four plain parts: a part above 65535 is an error.
void CheckPlainVersionParts(const ComponentLine& f, const std::vector<std::string>& parts,
                            const std::string& name, const LineFindings& add) {
  for (const std::string& p : parts) {
    // A part longer than five digits exceeds 65535 without being parsed, which also keeps stol
    // clear of overflow on long digit runs. Only the first such part is reported.
    if (p.size() > 5 || std::stol(p) > 65535) {
      add.Add(Severity::Error, "list.version",
              "version " + U(f.Version) + " has a part above 65535, which no file version "
              "can reach: " + name + " is replaced on every run");
      return;
    }
  }
}

// The required version as the program reads it (none when it overflows).
std::optional<VersionInfo> CheckVersionField(const ComponentLine& f, const std::string& name,
                                             const LineFindings& add) {
  std::optional<VersionInfo> required = ParseVersion(f.Version);
  if (!required) {
    add.Add(Severity::Error, "list.version",
            "version " + U(f.Version) + " has a part too large for a 32-bit number: Ordovan "
            "skips the version comparison, so an installed " + name + " is never updated");
    return required;
  }
  // An empty field asks for no version, so nothing more is reported.
  if (f.Version.empty()) return required;
  const std::vector<std::string> parts = DottedParts(f.Version);
  bool plain = parts.size() == 4;
  for (const std::string& p : parts) plain = plain && AllDigits(p);
  if (plain) {
    CheckPlainVersionParts(f, parts, name, add);
    return required;
  }
  const std::string why = parts.size() < 4   ? "with fewer than four parts the last one is filled first"
                          : parts.size() > 4 ? "parts after the fourth are not read"
                                             : "a part is not a plain number";
  add.Add(Severity::Warning, "list.version",
          "version " + U(f.Version) + " is read as " + required->Text + " (" + why + ")");
  return required;
}

// The size as the program reads it (none when empty or overflowing).
std::optional<int32_t> CheckSizeField(const ComponentLine& f, const std::string& name,
                                      const LineFindings& add) {
  // A non-empty field that yields no number is the overflow case. In the else branch the field is
  // non-empty and was read, so *size holds a value.
  std::optional<int32_t> size = ReadWholeNumber(f.Size);
  if (!f.Size.empty() && !size) {
    add.Add(Severity::Error, "list.size",
            "size " + U(f.Size) + " is too large for a 32-bit number: Ordovan then skips the "
            "version comparison, so an installed " + name + " is never updated");
  } else if (!f.Size.empty() && !AllDigits(f.Size)) {
    add.Add(Severity::Warning, "list.size",
            "size " + U(f.Size) + " is read as " + std::to_string(*size));
  }
  return size;
}

// The stored copy's own version resource against the required version.
void CheckStoredVersion(const ComponentLine& f, const FolderEntry& where,
                        const std::optional<VersionInfo>& required, const std::string& name,
                        const LineFindings& add) {
  const bool asksVersion =
      required && (required->Major || required->Minor || required->Build || required->Revision);
  if (!asksVersion) return;
  FileSource source(where.Path, where.Size);
  const std::optional<PeFileVersion> own = ReadPeFileVersion(source);
  if (!own) {
    add.Add(Severity::Warning, "list.stored-version",
            "stored copy " + U(f.SourceName) + " has no version resource that version.dll "
            "reads (it looks only for resource id 1) although the line asks for " +
                required->Text + ": an installed " + name + " is compared by length only");
    return;
  }
  // Copied field by field into a VersionInfo, so that IsOlderVersion can compare it. An equal or
  // newer stored copy passes.
  VersionInfo have;
  have.Major = own->Major;
  have.Minor = own->Minor;
  have.Build = own->Build;
  have.Revision = own->Revision;
  if (IsOlderVersion(have, *required))
    add.Add(Severity::Error, "list.stored-version",
            "stored copy " + U(f.SourceName) + " has version " + own->Text() +
                ", older than the required " + required->Text +
                ": every run finds " + name + " out of date and copies it again");
}

// The stored copy, found as Windows finds it; only its length (from the
// folder listing) and its version resource are read.
void CheckStoredCopy(const ProductFolder& product, const ComponentLine& f,
                     const std::optional<VersionInfo>& required,
                     const std::optional<int32_t>& size, const std::string& name,
                     const LineFindings& add) {
  const std::string stored = "INSTALL\\" + f.SourceName;
  // An empty source name is not searched for and is reported as missing.
  const auto where = f.SourceName.empty() ? std::nullopt : product.Find(stored);
  if (!where || !where->IsFile) {
    add.Add(Severity::Error, "list.stored",
            "stored copy " + U("INSTALL\\" + f.SourceName) +
                (where ? " is a folder, not a file" : " is missing") + ": Ordovan reports \"" +
                Escape(Cp1250ToUtf8(f.SourceName)) + "  " + tx::Utf8(tx::NotFound) + "\" and cannot install " + name);
    return;
  }
  // where is set only when SourceName was non-empty, so back() has a character to return.
  const char last = f.SourceName.back();
  // Windows trims trailing blanks and dots, so Find matched an entry whose real name where->Name
  // shows.
  if (last == ' ' || last == '.') {
    add.Add(Severity::Warning, "list.stored-name",
            "stored copy name " + U(f.SourceName) + " ends in " +
                (last == ' ' ? "a blank" : "a dot") + ": Windows trims the name and finds " +
                Quote(where->Name) + "; write the name without it");
  }
  CheckStoredVersion(f, *where, required, name, add);
  // Both sides are widened to 64 bits, so a listed length beyond int32 is compared without
  // narrowing. An empty or overflowing size field skips the comparison.
  if (!f.Size.empty() && size && static_cast<int64_t>(*size) != static_cast<int64_t>(where->Size))
    add.Add(Severity::Warning, "list.size",
            "size field says " + std::to_string(*size) + " bytes, the stored copy " +
                U(f.SourceName) + " has " + std::to_string(where->Size));
}

// target (upper case) -> the line that named it first, per system code
using TargetLines = std::map<std::string, std::map<std::string, int>>;

// The same target twice on one system.
void CheckDuplicateTarget(TargetLines& targets, const std::string& target,
                          const std::vector<std::string>& systems, const LineFindings& add) {
  std::map<int, std::vector<std::string>> earlier;  // line -> shared systems
  for (const std::string& code : systems) {
    // emplace keeps the first line for each system. Keys are upper-cased, so targets differing
    // only in case collide.
    auto [it, fresh] = targets[UpperCp1250(target)].emplace(code, add.Line());
    if (!fresh) earlier[it->second].push_back(SystemName(code));
  }
  // The map is ordered, so warnings come in the order of the earlier lines.
  for (const auto& [line, names] : earlier) {
    std::string list;
    for (const std::string& s : names) list += (list.empty() ? "" : ", ") + s;
    add.Add(Severity::Warning, "list.duplicate",
            "same target " + U(target) + " as line " + std::to_string(line) + " on " + list +
                ": both lines are processed on every run");
  }
}

// One component line, every field as the program reads it.
void CheckComponentLine(const ProductFolder& product, Simulation& sim, const std::string& text,
                        TargetLines& targets, const LineFindings& add) {
  ComponentLine f;
  ParseListLine(text, f);
  const std::string name = U(f.FileName);
  const std::vector<std::string> systems = CheckSystems(f, add);
  // The checks run in this order and add their findings in it. CheckStoredCopy needs the version
  // and size read before it, and the duplicate check needs the systems and folder.
  const std::string folder = CheckFolder(sim, f, name, add);
  CheckRegistration(f, name, add);
  const std::optional<VersionInfo> required = CheckVersionField(f, name, add);
  const std::optional<int32_t> size = CheckSizeField(f, name, add);
  CheckStoredCopy(product, f, required, size, name, add);
  // A target that still holds a macro is no real path and is left out of the duplicate table.
  if (folder.find("$(") == std::string::npos)
    CheckDuplicateTarget(targets, folder + f.FileName, systems, add);
}

}  // namespace

std::vector<Finding> CheckComponentList(const ProductFolder& product, Simulation& sim) {
  std::vector<Finding> out;
  const std::optional<std::string> content = ReadListText(product, out);
  if (!content) return out;
  // UTF-8 is detected on the whole list, but only lines with non-ASCII bytes are converted below.
  const bool utf8 = IsUtf8BeyondAscii(*content);
  bool encodingNamed = false;
  TargetLines targets;
  int n = 0;
  for (std::string text : SplitLines(*content)) {
    // n counts every line, skipped ones too, so finding numbers match the file's line numbers.
    const LineFindings add(out, kListFile, ++n);
    // The checks read the names as the author meant them.
    if (utf8 && IsUtf8BeyondAscii(text)) text = IntendedText(text, encodingNamed, add);
    // Only an empty line or a first byte of ";" is passed over, as the program does; a line like "
    // ;x" is still a component.
    if (text.empty() || text[0] == ';') continue;
    if (ReportBlankLine(text, add)) continue;
    CheckComponentLine(product, sim, text, targets, add);
  }
  return out;
}

}  // namespace ordovan::lint
