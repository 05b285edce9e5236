// INSTALL.LST: every line through the program's own splitter, macro table,
// version reader and OS filter; the stored copies read from their bytes.
#include <algorithm>
#include <map>
#include <set>

#include "components/ModGetDLLVersion.h"
#include "components/PathMacros.h"
#include "components/modUtility.h"
#include "core/Numbers.h"
#include "core/Text.h"
#include "core/Texts.h"
#include "lint/Lint.h"
#include "lint/PeVersion.h"
#include "lint/Text.h"

namespace ordovan::lint {

namespace {

constexpr const char* kRegisterKinds[] = {"$(ExeSelfRegister)", "$(TLBRegister)",
                                          "$(DLLSelfRegister)"};
constexpr const char* kOsCodes[] = {"1", "2", "3", "4", "5", "6", "0"};

std::string U(const std::string& ansi) { return Quote(Cp1250ToUtf8(ansi)); }

size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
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
  std::string squeezed;
  for (char c : value)
    if (c != ' ' && c != '\t') squeezed.push_back(c);
  for (const char* kind : kRegisterKinds)
    if (EqualsNoCase(squeezed, kind)) return kind;
  const char* nearest = nullptr;
  size_t best = 4;  // more edits than this: not a misspelling
  for (const char* kind : kRegisterKinds) {
    const size_t d = EditDistance(UpperCp1250(squeezed), UpperCp1250(kind));
    if (d < best) best = d, nearest = kind;
  }
  return nearest;
}

std::string SystemName(const std::string& code) {
  if (code == "0") return "later Windows (code 0)";
  return Cp1250ToUtf8(OsName(code));
}

bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The parts of a dotted text as written.
std::vector<std::string> DottedParts(const std::string& s) {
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

}  // namespace

std::vector<Finding> CheckComponentList(const ProductFolder& product, Simulation& sim) {
  std::vector<Finding> out;
  const std::optional<std::string> list = product.Read("INSTALL\\INSTALL.LST");
  if (!list) {
    out.push_back({kListFile, 0, Severity::Error, "list.missing",
                   "INSTALL.LST is missing: Ordovan checks no component and only starts the "
                   "main program"});
    return out;
  }

  // The encoding: the program reads the list in the ANSI code page.
  std::string content = *list;
  const bool bom = content.compare(0, 3, "\xEF\xBB\xBF") == 0;
  if (bom) {
    out.push_back({kListFile, 1, Severity::Error, "list.encoding",
                   "INSTALL.LST starts with a UTF-8 byte order mark: Ordovan reads it as the "
                   "characters \"ď»ż\" at the start of line 1 (" +
                       std::string(content.size() > 3 && content[3] == ';'
                                       ? "a comment line that then names a component"
                                       : "part of the first file name") +
                       "); save as Windows-1250 (ANSI), without a byte order mark"});
    content.erase(0, 3);
  }
  const bool utf8 = IsUtf8BeyondAscii(content);
  bool utf8Named = false;

  // target (upper case) -> line, per system code
  std::map<std::string, std::map<std::string, int>> targets;
  int n = 0;
  for (std::string text : SplitLines(content)) {
    ++n;
    auto add = [&out, n](Severity level, const std::string& code, const std::string& message) {
      out.push_back({kListFile, n, level, code, message});
    };
    if (utf8 && IsUtf8BeyondAscii(text)) {
      // Named once, at its first line; the checks below read the names as
      // the author meant them.
      const std::string intended = Utf8ToCp1250(text);
      if (!utf8Named) {
        utf8Named = true;
        add(Severity::Error, "list.encoding",
            "INSTALL.LST is UTF-8 text, not Windows-1250 (ANSI): Ordovan reads this line as " +
                Quote(Cp1250ToUtf8(text)) + " instead of " + Quote(text) +
                ", and cannot find such names; save as Windows-1250");
      }
      text = intended;
    }
    if (text.empty() || text[0] == ';') continue;
    if (std::all_of(text.begin(), text.end(), [](char c) {
          return static_cast<uint8_t>(c) <= 0x20 || static_cast<uint8_t>(c) == 0x7F;
        })) {
      add(Severity::Error, "list.blank-line",
          "the line holds only " + Quote(Cp1250ToUtf8(text)) +
              ", which is not an empty line: Ordovan takes it for a component of that name "
              "and reports its stored copy missing on every run; delete the line's characters "
              "(only an empty line or a \";\" comment is passed over)");
      continue;
    }
    ComponentLine f;
    ParseListLine(text, f);
    const std::string name = U(f.sFileName);

    // Operating system.
    std::vector<std::string> systems;
    for (const char* code : kOsCodes)
      if (OsMatches(f.sOS, code)) systems.push_back(code);
    if (systems.empty()) {
      std::string msg = "system field " + U(f.sOS) + " matches no system: the line is never processed";
      std::string t = UpperCp1250(f.sOS);
      t.erase(0, t.find_first_not_of(' '));
      t.erase(t.find_last_not_of(' ') + 1);
      if (t == "A" || (t.size() == 1 && t[0] >= '0' && t[0] <= '6'))
        msg += " (the field is compared exactly: write \"" + t + "\")";
      else
        msg += " (use \"A\" for every system or a code 1 to 6)";
      add(Severity::Error, "list.os", msg);
    }

    // Target folder.
    const std::string folder = ExpandFolderMacros(sim.run, f.sFolder);
    const bool macroLeft = folder.find("$(") != std::string::npos;
    if (macroLeft) {
      add(Severity::Error, "list.macro",
          "folder " + U(f.sFolder) + " keeps a macro Ordovan does not know (macros are "
          "case-sensitive): every run shows \"" + std::string(tx::MacroUnknown1) +
              Escape(Cp1250ToUtf8(folder)) + tx::MacroUnknown2 + "\" and skips " + name);
    }

    // Registration.
    if (!f.sRegister.empty()) {
      bool known = false;
      for (const char* kind : kRegisterKinds) known = known || f.sRegister == kind;
      if (!known) {
        if (const char* near = NearRegisterKind(f.sRegister))
          add(Severity::Error, "list.register",
              "registration " + U(f.sRegister) + " registers nothing (compared exactly): " + name +
                  " is only copied; did you mean \"" + near + "\"?");
        else
          add(Severity::Warning, "list.register",
              "registration " + U(f.sRegister) + " is no registration kind: " + name +
                  " is only copied, and the copy is not reported");
      }
    }

    // Version field.
    std::optional<VersionInfo> required = ParseVersion(f.sVersion);
    if (!required) {
      add(Severity::Error, "list.version",
          "version " + U(f.sVersion) + " has a part too large for a 32-bit number: Ordovan "
          "skips the version comparison, so an installed " + name + " is never updated");
    } else if (!f.sVersion.empty()) {
      const std::vector<std::string> parts = DottedParts(f.sVersion);
      bool plain = parts.size() == 4;
      for (const std::string& p : parts) plain = plain && AllDigits(p);
      if (!plain) {
        std::string why = parts.size() < 4   ? "with fewer than four parts the last one is filled first"
                          : parts.size() > 4 ? "parts after the fourth are not read"
                                             : "a part is not a plain number";
        add(Severity::Warning, "list.version",
            "version " + U(f.sVersion) + " is read as " + required->Text + " (" + why + ")");
      } else {
        for (const std::string& p : parts) {
          if (p.size() > 5 || std::stol(p) > 65535) {
            add(Severity::Error, "list.version",
                "version " + U(f.sVersion) + " has a part above 65535, which no file version "
                "can reach: " + name + " is replaced on every run");
            break;
          }
        }
      }
    }

    // Size field.
    std::optional<int32_t> size = ReadWholeNumber(f.sSize);
    if (!f.sSize.empty() && !size) {
      add(Severity::Error, "list.size",
          "size " + U(f.sSize) + " is too large for a 32-bit number: Ordovan then skips the "
          "version comparison, so an installed " + name + " is never updated");
    } else if (!f.sSize.empty() && !AllDigits(f.sSize)) {
      add(Severity::Warning, "list.size",
          "size " + U(f.sSize) + " is read as " + std::to_string(*size));
    }

    // The stored copy, found as Windows finds it; only its length (from the
    // folder listing) and its version resource are read.
    const std::string stored = "INSTALL\\" + f.sSourceName;
    const auto where = f.sSourceName.empty() ? std::nullopt : product.Find(stored);
    if (!where || !where->IsFile) {
      add(Severity::Error, "list.stored",
          "stored copy " + U("INSTALL\\" + f.sSourceName) +
              (where ? " is a folder, not a file" : " is missing") + ": Ordovan reports \"" +
              Escape(Cp1250ToUtf8(f.sSourceName)) + "  " + tx::NotFound + "\" and cannot install " + name);
    } else {
      const char last = f.sSourceName.back();
      if (last == ' ' || last == '.') {
        add(Severity::Warning, "list.stored-name",
            "stored copy name " + U(f.sSourceName) + " ends in " +
                (last == ' ' ? "a blank" : "a dot") + ": Windows trims the name and finds " +
                Quote(where->Name) + "; write the name without it");
      }
      FileSource source(where->Path, where->Size);
      const std::optional<PeFileVersion> own = ReadPeFileVersion(source);
      const bool asksVersion = required && (required->Major || required->Minor ||
                                            required->Build || required->Revision);
      if (asksVersion && own) {
        VersionInfo have;
        have.Major = own->Major;
        have.Minor = own->Minor;
        have.Build = own->Build;
        have.Revision = own->Revision;
        if (IsOlderVersion(have, *required))
          add(Severity::Error, "list.stored-version",
              "stored copy " + U(f.sSourceName) + " has version " + own->Text() +
                  ", older than the required " + required->Text +
                  ": every run finds " + name + " out of date and copies it again");
      } else if (asksVersion) {
        add(Severity::Warning, "list.stored-version",
            "stored copy " + U(f.sSourceName) + " has no version resource that version.dll "
            "reads (it looks only for resource id 1) although the line asks for " +
                required->Text + ": an installed " + name + " is compared by length only");
      }
      if (!f.sSize.empty() && size && static_cast<int64_t>(*size) != static_cast<int64_t>(where->Size))
        add(Severity::Warning, "list.size",
            "size field says " + std::to_string(*size) + " bytes, the stored copy " +
                U(f.sSourceName) + " has " + std::to_string(where->Size));
    }

    // The same target twice on one system.
    if (!macroLeft) {
      const std::string key = UpperCp1250(folder + f.sFileName);
      std::map<int, std::vector<std::string>> earlier;  // line -> shared systems
      for (const std::string& code : systems) {
        auto [it, fresh] = targets[key].emplace(code, n);
        if (!fresh) earlier[it->second].push_back(SystemName(code));
      }
      for (const auto& [line, names] : earlier) {
        std::string list;
        for (const std::string& s : names) list += (list.empty() ? "" : ", ") + s;
        add(Severity::Warning, "list.duplicate",
            "same target " + U(folder + f.sFileName) + " as line " + std::to_string(line) +
                " on " + list + ": both lines are processed on every run");
      }
    }
  }
  return out;
}

}  // namespace ordovan::lint
