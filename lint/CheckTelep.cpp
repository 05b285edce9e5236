// TELEP.DEF: what the program's own [IconGroups] reader makes of the file,
// and the near misses it passes over in silence.
#include <map>
#include <regex>

#include "components/PathMacros.h"
#include "components/modUtility.h"
#include "core/CentralDefinition.h"
#include "core/Text.h"
#include "lint/Lint.h"
#include "lint/Text.h"
#include "shell/StartMenu.h"

namespace ordovan::lint {

namespace {

// Lines as the program's line reader gives them, counted.
class CountingReader : public LineReader {
 public:
  explicit CountingReader(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  ReadResult ReadLine(std::string& line) override {
    if (next_ >= lines_.size()) return ReadResult::End;
    line = lines_[next_++];
    return ReadResult::Line;
  }
  int LineNumber() const { return static_cast<int>(next_); }  // of the line last read

 private:
  std::vector<std::string> lines_;
  size_t next_ = 0;
};

bool Contains(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

struct Completed {
  int line = 0;  // the line that completed the entry (past the end: end of file)
  IconGroupEntry entry;
};

struct Opened {
  int line = 0;
  int number = 0;
};

std::string U(const std::string& ansi) { return Quote(Cp1250ToUtf8(ansi)); }

}  // namespace

std::vector<Finding> CheckStartMenu(const ProductFolder& product, Simulation& sim) {
  std::vector<Finding> out;
  const std::optional<std::string> file = product.Read("INSTALL\\TELEP.DEF");
  if (!file) {
    out.push_back({kTelepFile, 0, Severity::Warning, "telep.missing",
                   "TELEP.DEF is missing: Ordovan creates no start-menu group"});
    return out;
  }
  const std::vector<std::string> lines = SplitLines(*file);
  auto add = [&out](int line, const std::string& code, const std::string& message) {
    out.push_back({kTelepFile, line, Severity::Warning, code, message});
  };

  // What the program's reader creates, and on which line each entry ends.
  Run& run = sim.run;
  IconMacroValues values;
  values.WindowsFolder = run.state.WindowsFolder;
  values.SystemFolder = run.state.SystemFolder;
  values.BaseFolder = run.state.BaseFolder;
  const std::string copy = product.Read("INSTALL\\KOZPONT.DEF").value_or("");
  values.AppFolderName = CentralFieldOf(copy, 20);
  values.SharedFolderName = CentralFieldOf(copy, 21);
  // The entry numbering is the reader's own: for every line of an icon
  // section, the entry its keys counted for.
  std::vector<Completed> completed;
  std::map<int, IconLineNote> notes;
  {
    CountingReader reader(lines);
    ScanIconGroups(
        reader, values, true,
        [&](const IconGroupEntry& e) { completed.push_back({reader.LineNumber(), e}); },
        [&](const IconLineNote& n) { notes[reader.LineNumber()] = n; });
  }

  // The near misses, line by line.
  static const std::regex keyRe(R"(^(Name|Icon|Title|Argument|Link)(\d*)\s*=)", std::regex::icase);
  bool icon = false;
  std::vector<Opened> opened;        // entries of the current section
  std::vector<std::pair<int, std::vector<Opened>>> sections;  // start line, entries
  for (size_t k = 0; k < lines.size(); ++k) {
    const int ln = static_cast<int>(k) + 1;
    const std::string line = Trim(lines[k]);
    const bool openSec = Contains(line, "[IconGroups]");
    const bool closeSec = Contains(line, "[GeneralIni]");
    if (openSec || closeSec) {
      if (icon && !opened.empty()) {
        // Does the reader complete the pending entry at this line?
        bool done = false;
        for (const Completed& c : completed) done = done || c.line == ln;
        if (!done) {
          add(opened.back().line, "telep.lost-entry",
              "entry " + std::to_string(opened.back().number) + " is never created: the " +
                  (openSec ? "[IconGroups]" : "[GeneralIni]") + " line " + std::to_string(ln) +
                  " ends its section before the entry is completed");
          opened.pop_back();
        }
      }
      if (icon) sections.push_back({0, opened});
      opened.clear();
      icon = openSec;
      continue;
    }
    if (!icon) continue;

    std::smatch m;
    if (!std::regex_search(line, m, keyRe)) {
      // A key that does not begin its line is still found, but its value
      // comes from the wrong place.
      static const std::regex inner(R"((Name|Icon\d+|Title\d+|Argument\d+|Link\d+)=)");
      std::smatch k2;
      if (!line.empty() && std::regex_search(line, k2, inner))
        add(ln, "telep.key-position",
            "key " + U(k2[1].str()) + " does not begin its line: the reader takes its value "
            "from the wrong position");
      continue;
    }
    const std::string word = m[1].str(), digits = m[2].str();
    const std::string key = word + digits;
    static const char* kExact[] = {"Name", "Icon", "Title", "Argument", "Link"};
    bool exactCase = false;
    for (const char* e : kExact) exactCase = exactCase || word == e;
    if (!exactCase) {
      add(ln, "telep.key-case", "key " + U(key) + " is not recognised: keys are case-sensitive");
      continue;
    }
    if ((word == "Name") != digits.empty()) continue;  // "Name1=", "Icon=": no key at all
    if (m[0].str().back() == '=' && m[0].str().find(' ') != std::string::npos) {
      add(ln, "telep.key-case", "key " + U(key) + " has a blank before its \"=\": not recognised");
      continue;
    }
    const std::string value = line.substr(m[0].length());
    if (word != "Link" && (value.empty() || value[0] != '"')) {
      add(ln, "telep.quote",
          "the value of " + U(key) + " does not open with a double quote: the key is not "
          "recognised");
      continue;
    }
    if (word == "Name") {
      const std::string name = ExpandIconValue(values, value);
      if (!IsValidGroupName(name))
        add(ln, "telep.group-name",
            "group name " + U(name) + " holds one of : \\ . ~ < > : every rebuild shows a "
            "diagnostic message box");
      continue;
    }
    // What the reader did with the line: an IconN key that named the entry
    // opens it; other keys count only with the entry's own number.
    const IconLineNote note = notes.count(ln) ? notes[ln] : IconLineNote{};
    const int current = note.Entry;
    const int number = digits.size() > 6 ? 999999 : std::stoi(digits);
    if (note.NamesEntry) {
      if (opened.empty() || opened.back().number != current) opened.push_back({ln, current});
    } else if (number == current) {
      // a key of the entry being read
    } else if (word == "Icon" && number > current + 1) {
      add(ln, "telep.gap",
          "Icon" + std::to_string(number) + " is never read: entries are numbered without gaps "
          "and the reader expects Icon" + std::to_string(current + 1));
    } else {
      add(ln, "telep.number",
          U(key) + " is ignored: it does not belong to entry " + std::to_string(current) +
              ", the one being read");
    }
  }
  if (icon) sections.push_back({0, opened});

  // The entries the reader completes: the k-th completion of a section is
  // its k-th opened entry.
  std::vector<Opened> all;
  for (const auto& s : sections) all.insert(all.end(), s.second.begin(), s.second.end());
  size_t next = 0;  // the opened entry the next completion belongs to
  std::vector<std::string> installed;
  {
    // Targets the component list puts somewhere: a shortcut may point there.
    const std::string list = product.Read("INSTALL\\INSTALL.LST").value_or("");
    for (const std::string& l : SplitLines(list)) {
      if (l.empty() || l[0] == ';') continue;
      ComponentLine f;
      ParseListLine(l, f);
      installed.push_back(UpperCp1250(ExpandFolderMacros(run, f.sFolder) + f.sFileName));
    }
  }
  for (const Completed& c : completed) {
    const IconGroupEntry& e = c.entry;
    if (e.ShortcutName.empty() && e.Target.empty() && e.GroupName.empty()) continue;
    // Only an IconN line fills the shortcut's name, so entries without
    // one were never opened.
    if (e.ShortcutName.empty()) continue;
    int line = c.line;
    std::string which = "an entry";
    if (next < all.size()) {
      line = all[next].line;
      which = "entry " + std::to_string(all[next].number);
      ++next;
    }
    if (e.Target.empty()) {
      add(line, "telep.no-title", which + " " + U(e.ShortcutName) + " has no Title: nothing is created");
      continue;
    }
    if (e.GroupName.empty()) {
      add(line, "telep.no-name",
          which + " " + U(e.ShortcutName) + " has no group Name: nothing is created");
      continue;
    }
    // The shortcut's target: the program folder, "\" and the title.
    const std::string target = ResolveDotDot(sim.ProgramFolder() + "\\" + e.Target);
    bool exists = false;
    const std::string prog = UpperCp1250(sim.ProgramFolder() + "\\");
    const std::string base = UpperCp1250(run.state.BaseFolder + "\\");
    const std::string up = UpperCp1250(target);
    if (up.rfind(prog, 0) == 0)
      exists = product.Locate(target.substr(prog.size())).has_value();
    else if (up.rfind(base, 0) == 0)
      exists = product.Locate("..\\" + target.substr(base.size())).has_value();
    for (const std::string& t : installed) exists = exists || t == up;
    if (!exists)
      add(line, "telep.target",
          which + " " + U(e.ShortcutName) + " points to " + U(target) +
              ", which is neither in the program folder nor installed by INSTALL.LST");
  }
  return out;
}

std::vector<Finding> LintProgramFolder(const ProductFolder& product,
                                       const MachineDescription& machine) {
  Simulation sim(machine, product);
  std::vector<Finding> out = CheckCentral(product);
  for (auto* check : {&CheckComponentList, &CheckStartMenu}) {
    std::vector<Finding> more = check(product, sim);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

}  // namespace ordovan::lint
