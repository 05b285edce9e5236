#include "lint/Report.h"

#include <algorithm>
#include <cstdio>

namespace ordovan::lint {

namespace {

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

}  // namespace

int ExitStatus(const std::vector<Finding>& findings, bool bStrict) {
  bool warn = false;
  for (const Finding& f : findings) {
    if (f.Level == Severity::Error) return 2;
    warn = true;
  }
  return warn && bStrict ? 1 : 0;
}

std::string FormatText(const Report& r, bool bColour) {
  const std::string red = bColour ? "\x1b[31m" : "", yellow = bColour ? "\x1b[33m" : "",
                    green = bColour ? "\x1b[32m" : "", dim = bColour ? "\x1b[2m" : "",
                    bold = bColour ? "\x1b[1m" : "", off = bColour ? "\x1b[0m" : "";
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
  out += bold + Visible(r.Folder) + ": " + std::to_string(errors) + " error" + (errors == 1 ? "" : "s") +
         ", " + std::to_string(warnings) + " warning" + (warnings == 1 ? "" : "s") + off + "\n";

  if (r.Dry && r.Machine) {
    out += "\n" + bold + "Dry run on a machine with OS code " + r.Machine->OsCode +
           ", program folder " + r.Machine->ProgramFolder + off + "\n";
    if (!r.Dry->HasList) out += "  no INSTALL.LST: nothing to do\n";
    size_t nameWidth = 0, actionWidth = 0;
    for (const DryRunStep& s : r.Dry->Steps) {
      nameWidth = std::max(nameWidth, Visible(s.FileName).size());
      actionWidth = std::max(actionWidth, s.Action.size());
    }
    for (const DryRunStep& s : r.Dry->Steps) {
      const bool quiet = s.Action == "up to date" || s.Action == "skip other system";
      const std::string& colour = s.Action == "unreplaced macro" || s.Action == "not replaced"
                                      ? red
                                  : quiet ? green
                                          : yellow;
      out += "  " + Pad("line " + std::to_string(s.Line), 9) + "  " + Pad(Visible(s.FileName), nameWidth) +
             "  " + colour + Pad(s.Action, actionWidth) + off + "  " + Visible(s.Target) + "\n";
      for (std::string note : s.Notes) {
        // The lists' texts carry a TAB between name and outcome.
        for (size_t p; (p = note.find('\t')) != std::string::npos;) note.replace(p, 1, "  ");
        out += std::string(15 + nameWidth, ' ') + dim + Visible(note) + off + "\n";
      }
    }
    if (r.Dry->RestartNeeded) out += "  the run ends with the restart message\n";
  }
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
      for (size_t k = 0; k < s.Notes.size(); ++k) out += (k ? ", " : "") + Json(s.Notes[k]);
      out += "]}";
    }
    out += std::string(r.Dry->Steps.empty() ? "" : "\n  ") + "]}";
  }
  return out + "\n}\n";
}

}  // namespace ordovan::lint
