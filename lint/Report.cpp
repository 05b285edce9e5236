/*
 * Turns lint findings, and optionally a dry run on a described machine, into aligned terminal
 * text, JSON or SARIF, and works out the process exit status. Each formatter reads a Report on its
 * own and shares small helpers: Place for "file:line", Json for string literals, and Visible with
 * Pad for terminal columns. kRules is the fixed table of finding codes that SARIF publishes as
 * driver rules. A finding's code is looked up in it for its ruleIndex. The dry-run parts are
 * written only when both Dry and Machine are set.
 */
#include "lint/Report.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace ordovan::lint {

namespace {

// Any level other than Error prints as "warning"; that seven-letter word is why the text layout
// pads this column to 7.
const char* Name(Severity s) { return s == Severity::Error ? "error" : "warning"; }

std::string Place(const Finding& f) {
  return f.Line > 0 ? f.File + ":" + std::to_string(f.Line) : f.File;
}

// Control characters of a text as \xNN: only the report's own colour
// codes reach the terminal.
std::string Visible(const std::string& s) {
  std::string out;
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    // ESC (0x1B) becomes the four visible characters "\x1B". Bytes of 0x80 and above pass through,
    // so UTF-8 sequences stay whole.
    if (u < 0x20 || u == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}

std::string Pad(const std::string& s, size_t width) {
  // Width in characters, not bytes: UTF-8 continuation bytes take no room.
  size_t chars = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
  // Longer text is never cut; it is returned as is and only pushes later columns right. A two-byte
  // "é" counts as one character, so padding it to 3 adds two blanks.
  return chars >= width ? s : s + std::string(width - chars, ' ');
}

std::string Json(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// id is the finding code exactly as findings carry it; text becomes the rule's SARIF
// shortDescription.
struct Rule {
  const char* id;
  const char* text;
};

// Every finding code and what it means.
constexpr Rule kRules[] = {
    {"central.missing", "KOZPONT.DEF is missing: the program stops."},
    {"central.damaged", "A field the program needs (12, 20 or 21) is empty: the program stops."},
    {"central.no-uninstall", "Field 10 is empty: no proper uninstall entry."},
    {"central.line-end", "No final CR LF: the program drops the last two characters."},
    {"central.window", "A field lies beyond the 2048-character window the program reads."},
    {"central.line-break", "The definition spans several lines."},
    {"central.install-copy", "INSTALL\\KOZPONT.DEF is missing or differs in fields 20 and 21."},
    {"list.missing", "INSTALL.LST is missing."},
    {"list.encoding", "INSTALL.LST is not Windows-1250 (ANSI) text: a byte order mark or UTF-8."},
    {"list.blank-line", "A line of blanks or control characters only, read as a component."},
    {"list.macro", "A folder macro the program does not know."},
    {"list.register", "A registration value that registers nothing."},
    {"list.os", "A system field that matches no system."},
    {"list.stored", "A stored copy is missing, or is a folder."},
    {"list.stored-name", "A stored copy's name ends in a blank or a dot, which Windows trims."},
    {"list.version", "A version field that does not read as written."},
    {"list.stored-version", "The stored copy's own version is older than the line asks, or it has none."},
    {"list.size", "A size field that differs from the stored copy or does not read as written."},
    {"list.duplicate", "The same target twice on one system."},
    {"telep.missing", "No TELEP.DEF."},
    {"telep.gap", "Entries after a numbering gap."},
    {"telep.number", "A key of another entry."},
    {"telep.key-case", "A key in the wrong letter case."},
    {"telep.key-position", "A key not at the start of its line."},
    {"telep.quote", "A value without its opening double quote."},
    {"telep.group-name", "A group name with a character the shell refuses."},
    {"telep.no-title", "An entry without a title: it creates nothing."},
    {"telep.no-name", "An entry without a name: it creates nothing."},
    {"telep.lost-entry", "An entry the reader drops when a new section starts."},
    {"telep.target", "A shortcut target neither in the program folder nor installed."},
};

// A file path as a URI reference: unreserved characters and "/" as they
// are, every other byte percent-encoded.
std::string UriOf(const std::string& s) {
  std::string out;
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
        c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      out += c;
    } else {
      char buf[4];
      // Each byte is encoded on its own, so a blank gives "%20" and a two-byte UTF-8 character
      // gives two escapes. buf holds "%XX" and its terminator.
      std::snprintf(buf, sizeof buf, "%%%02X", u);
      out += buf;
    }
  }
  return out;
}

}  // namespace

// The first error found returns 2 at once, whatever its position. warn can only stay set by
// passing a non-error finding. An empty list gives 0, and warnings without strict also give 0.
int ExitStatus(const std::vector<Finding>& findings, bool strict) {
  bool warn = false;
  for (const Finding& f : findings) {
    if (f.Level == Severity::Error) return 2;
    warn = true;
  }
  return warn && strict ? 1 : 0;
}

// Uses two passes. The first finds the widest place and code and counts each severity; the second
// writes every row padded to those widths so the columns line up. Without colour, the colour
// strings are empty and the layout is the same.
std::string FormatText(const Report& r, bool withColour) {
  const std::string red = withColour ? "\x1b[31m" : "", yellow = withColour ? "\x1b[33m" : "",
                    green = withColour ? "\x1b[32m" : "", dim = withColour ? "\x1b[2m" : "",
                    bold = withColour ? "\x1b[1m" : "", off = withColour ? "\x1b[0m" : "";
  std::string out;
  size_t placeWidth = 0, codeWidth = 0;
  int errors = 0, warnings = 0;
  for (const Finding& f : r.Findings) {
    placeWidth = std::max(placeWidth, Place(f).size());
    codeWidth = std::max(codeWidth, f.Code.size());
    (f.Level == Severity::Error ? errors : warnings)++;
  }
  for (const Finding& f : r.Findings) {
    const std::string& colour = f.Level == Severity::Error ? red : yellow;
    out += Pad(Place(f), placeWidth) + "  " + colour + Pad(Name(f.Level), 7) + off + "  " + dim +
           Pad(f.Code, codeWidth) + off + "  " + Visible(f.Message) + "\n";
  }
  // Singular only for exactly one, for example "1 error, 0 warnings".
  out += bold + Visible(r.Folder) + ": " + std::to_string(errors) + " error" + (errors == 1 ? "" : "s") +
         ", " + std::to_string(warnings) + " warning" + (warnings == 1 ? "" : "s") + off + "\n";

  if (r.Dry && r.Machine) {
    out += "\n" + bold + "Dry run on a machine with OS code " + r.Machine->OsCode +
           ", program folder " + r.Machine->ProgramFolder + off + "\n";
    // Steps are still written after this note; they follow whatever the dry run recorded.
    if (!r.Dry->HasList) out += "  no INSTALL.LST: nothing to do\n";
    size_t nameWidth = 0, actionWidth = 0;
    for (const DryRunStep& s : r.Dry->Steps) {
      nameWidth = std::max(nameWidth, Visible(s.FileName).size());
      actionWidth = std::max(actionWidth, s.Action.size());
    }
    for (const DryRunStep& s : r.Dry->Steps) {
      // Problem steps are red, Quiet steps green, and every other kind yellow.
      const std::string& colour = s.Kind == StepKind::Problem ? red
                                  : s.Kind == StepKind::Quiet ? green
                                                              : yellow;
      out += "  " + Pad("line " + std::to_string(s.Line), 9) + "  " + Pad(Visible(s.FileName), nameWidth) +
             "  " + colour + Pad(s.Action, actionWidth) + off + "  " + Visible(s.Target) + "\n";
      // Each note is taken by value, so replacing its TABs leaves the report's own text unchanged.
      for (std::string note : s.Notes) {
        // The lists' texts carry a TAB between name and outcome.
        for (size_t p; (p = note.find('\t')) != std::string::npos;) note.replace(p, 1, "  ");
        // The indent is 2 + 9 + 2 blanks, the name column, and 2 more, giving 15 + nameWidth, so
        // notes start under the action column.
        out += std::string(15 + nameWidth, ' ') + dim + Visible(note) + off + "\n";
      }
    }
    if (r.Dry->RestartNeeded) out += "  the run ends with the restart message\n";
  }
  return out;
}

// SARIF 2.1.0 output. The program folder is the base URI, and each finding's file is a relative
// URI under it.
std::string FormatSarif(const Report& r) {
  std::error_code ec;
  // The folder is made absolute, normalized and written with forward slashes. An error leaves it
  // empty, and the next line then turns it into "/".
  std::string base = std::filesystem::absolute(r.Folder, ec).lexically_normal().generic_string();
  if (base.empty() || base.back() != '/') base += '/';
  if (base.front() != '/') base = "/" + base;  // a drive letter on Windows
  std::string out =
      "{\n  \"$schema\": \"https://json.schemastore.org/sarif-2.1.0.json\",\n"
      "  \"version\": \"2.1.0\",\n  \"runs\": [{\n    \"tool\": {\"driver\": {\n"
      "      \"name\": \"ordovan-lint\",\n      \"version\": \"1.0\",\n      \"rules\": [";
  constexpr size_t kRuleCount = sizeof kRules / sizeof kRules[0];
  for (size_t i = 0; i < kRuleCount; ++i)
    out += std::string(i ? "," : "") + "\n        {\"id\": " + Json(kRules[i].id) +
           ", \"shortDescription\": {\"text\": " + Json(kRules[i].text) + "}}";
  out += "\n      ]}},\n    \"originalUriBaseIds\": {\"PROGRAMFOLDER\": {\"uri\": " +
         Json("file://" + UriOf(base)) + "}},\n    \"results\": [";
  for (size_t i = 0; i < r.Findings.size(); ++i) {
    const Finding& f = r.Findings[i];
    // kRuleCount here means "no rule". A code missing from kRules keeps it, and then ruleIndex is
    // left out.
    size_t index = kRuleCount;
    for (size_t k = 0; k < kRuleCount; ++k)
      if (f.Code == kRules[k].id) index = k;
    out += std::string(i ? "," : "") + "\n      {\"ruleId\": " + Json(f.Code);
    if (index < kRuleCount) out += ", \"ruleIndex\": " + std::to_string(index);
    out += std::string(", \"level\": ") + (f.Level == Severity::Error ? "\"error\"" : "\"warning\"") +
           ", \"message\": {\"text\": " + Json(f.Message) +
           "},\n       \"locations\": [{\"physicalLocation\": {\"artifactLocation\": {\"uri\": " +
           Json(UriOf(f.File)) + ", \"uriBaseId\": \"PROGRAMFOLDER\"}" +
           (f.Line > 0 ? ", \"region\": {\"startLine\": " + std::to_string(f.Line) + "}" : "") + "}}]}";
  }
  // Without results the array closes on the same line as "[", giving "[]".
  out += std::string(r.Findings.empty() ? "" : "\n    ") + "]\n  }]\n}\n";
  return out;
}

std::string FormatJson(const Report& r) {
  std::string out = "{\n  \"folder\": " + Json(r.Folder) + ",\n  \"findings\": [";
  int errors = 0, warnings = 0;
  for (size_t i = 0; i < r.Findings.size(); ++i) {
    const Finding& f = r.Findings[i];
    (f.Level == Severity::Error ? errors : warnings)++;
    out += std::string(i ? "," : "") + "\n    {\"file\": " + Json(f.File) +
           ", \"line\": " + std::to_string(f.Line) + ", \"severity\": " + Json(Name(f.Level)) +
           ", \"code\": " + Json(f.Code) + ", \"message\": " + Json(f.Message) + "}";
  }
  out += std::string(r.Findings.empty() ? "" : "\n  ") + "],\n  \"errors\": " +
         std::to_string(errors) + ",\n  \"warnings\": " + std::to_string(warnings);
  if (r.Dry && r.Machine) {
    out += ",\n  \"dryRun\": {\"os\": " + Json(r.Machine->OsCode) +
           ", \"programFolder\": " + Json(r.Machine->ProgramFolder) +
           ", \"restartNeeded\": " + (r.Dry->RestartNeeded ? "true" : "false") + ", \"steps\": [";
    for (size_t i = 0; i < r.Dry->Steps.size(); ++i) {
      const DryRunStep& s = r.Dry->Steps[i];
      out += std::string(i ? "," : "") + "\n    {\"line\": " + std::to_string(s.Line) +
             ", \"file\": " + Json(s.FileName) + ", \"target\": " + Json(s.Target) +
             ", \"action\": " + Json(s.Action) + ", \"notes\": [";
      // Notes go out raw, TABs included, unlike the text layout that widens them to two blanks.
      for (size_t k = 0; k < s.Notes.size(); ++k) out += (k ? ", " : "") + Json(s.Notes[k]);
      out += "]}";
    }
    out += std::string(r.Dry->Steps.empty() ? "" : "\n  ") + "]}";
  }
  return out + "\n}\n";
}

}  // namespace ordovan::lint
