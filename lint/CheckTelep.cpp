// TELEP.DEF: what the program's own [IconGroups] reader makes of the file,
// and the near misses it passes over in silence.
#include <map>
#include <regex>

#include "components/PathMacros.h"
#include "components/ListLine.h"
#include "core/CentralDefinition.h"
#include "core/Paths.h"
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

// Every finding of TELEP.DEF is a warning: the program goes on without the
// entry.
class TelepFindings {
 public:
  explicit TelepFindings(std::vector<Finding>& out) : out_(out) {}
  void Add(int line, const std::string& code, const std::string& message) const {
    out_.push_back({kTelepFile, line, Severity::Warning, code, message});
  }

 private:
  std::vector<Finding>& out_;
};

// The values the reader's macros stand for, from the simulated run and the
// INSTALL copy of KOZPONT.DEF.
IconMacroValues MacroValuesOf(const ProductFolder& product, const Run& run) {
  IconMacroValues values;
  values.WindowsFolder = run.setup.WindowsFolder;
  values.SystemFolder = run.setup.SystemFolder;
  values.BaseFolder = run.setup.BaseFolder;
  const std::string copy = product.Read("INSTALL\\KOZPONT.DEF").value_or("");
  values.AppFolderName = CentralFieldOf(copy, CentralField::AppFolderName);
  values.SharedFolderName = CentralFieldOf(copy, CentralField::SharedFolderName);
  return values;
}

// What the program's reader creates, and on which line each entry ends; for
// every line of an icon section, the note of the entry its keys counted for.
struct ReaderOutcome {
  std::vector<Completed> completed;
  std::map<int, IconLineNote> notes;
};

ReaderOutcome ReadAsTheProgram(const std::vector<std::string>& lines,
                               const IconMacroValues& values) {
  ReaderOutcome outcome;
  CountingReader reader(lines);
  ScanIconGroups(
      reader, values, true,
      [&](const IconGroupEntry& e) { outcome.completed.push_back({reader.LineNumber(), e}); },
      [&](const IconLineNote& n) { outcome.notes[reader.LineNumber()] = n; });
  return outcome;
}

// Where the line walk stands: inside an [IconGroups] section or not, the
// entries opened in the current section, and those of the sections before.
struct SectionWalk {
  bool inIcons = false;
  std::vector<Opened> opened;
  std::vector<Opened> all;
};

// An [IconGroups] or [GeneralIni] line: it ends the current section, and an
// entry that the reader has not completed at this line is lost.
void CloseSection(SectionWalk& walk, int ln, bool opensIcons,
                  const std::vector<Completed>& completed, const TelepFindings& add) {
  if (walk.inIcons && !walk.opened.empty()) {
    bool done = false;
    for (const Completed& c : completed) done = done || c.line == ln;
    if (!done) {
      add.Add(walk.opened.back().line, "telep.lost-entry",
              "entry " + std::to_string(walk.opened.back().number) + " is never created: the " +
                  (opensIcons ? "[IconGroups]" : "[GeneralIni]") + " line " + std::to_string(ln) +
                  " ends its section before the entry is completed");
      walk.opened.pop_back();
    }
  }
  if (walk.inIcons) walk.all.insert(walk.all.end(), walk.opened.begin(), walk.opened.end());
  walk.opened.clear();
  walk.inIcons = opensIcons;
}

// A key the reader recognises: its word, its number and its value.
struct IconKey {
  std::string word, digits, value;
  std::string Name() const { return word + digits; }
};

// The key of an icon-section line as the reader sees it; the near misses
// that it passes over are reported, and give none.
std::optional<IconKey> RecognisedKey(const std::string& line, int ln, const TelepFindings& add) {
  static const std::regex keyRe(R"(^(Name|Icon|Title|Argument|Link)(\d*)\s*=)", std::regex::icase);
  std::smatch m;
  if (!std::regex_search(line, m, keyRe)) {
    // A key that does not begin its line is still found, but its value
    // comes from the wrong place.
    static const std::regex inner(R"((Name|Icon\d+|Title\d+|Argument\d+|Link\d+)=)");
    std::smatch k2;
    if (!line.empty() && std::regex_search(line, k2, inner))
      add.Add(ln, "telep.key-position",
              "key " + U(k2[1].str()) + " does not begin its line: the reader takes its value "
              "from the wrong position");
    return std::nullopt;
  }
  IconKey key{m[1].str(), m[2].str(), line.substr(m[0].length())};
  static const char* kExact[] = {"Name", "Icon", "Title", "Argument", "Link"};
  bool exactCase = false;
  for (const char* e : kExact) exactCase = exactCase || key.word == e;
  if (!exactCase) {
    add.Add(ln, "telep.key-case", "key " + U(key.Name()) + " is not recognised: keys are case-sensitive");
    return std::nullopt;
  }
  if ((key.word == "Name") != key.digits.empty()) return std::nullopt;  // "Name1=", "Icon=": no key at all
  if (m[0].str().back() == '=' && m[0].str().find(' ') != std::string::npos) {
    add.Add(ln, "telep.key-case", "key " + U(key.Name()) + " has a blank before its \"=\": not recognised");
    return std::nullopt;
  }
  if (key.word != "Link" && (key.value.empty() || key.value[0] != '"')) {
    add.Add(ln, "telep.quote",
            "the value of " + U(key.Name()) + " does not open with a double quote: the key is not "
            "recognised");
    return std::nullopt;
  }
  return key;
}

// What the reader did with a numbered key: an IconN key that named the
// entry opens it; other keys count only with the entry's own number.
void FollowEntryKey(SectionWalk& walk, int ln, const IconKey& key, const IconLineNote& note,
                    const TelepFindings& add) {
  const int current = note.Entry;
  const int number = key.digits.size() > 6 ? 999999 : std::stoi(key.digits);
  if (note.NamesEntry) {
    if (walk.opened.empty() || walk.opened.back().number != current)
      walk.opened.push_back({ln, current});
  } else if (number == current) {
    // a key of the entry being read
  } else if (key.word == "Icon" && number > current + 1) {
    add.Add(ln, "telep.gap",
            "Icon" + std::to_string(number) + " is never read: entries are numbered without gaps "
            "and the reader expects Icon" + std::to_string(current + 1));
  } else {
    add.Add(ln, "telep.number",
            U(key.Name()) + " is ignored: it does not belong to entry " + std::to_string(current) +
                ", the one being read");
  }
}

// One line of an icon section.
void CheckIconLine(SectionWalk& walk, int ln, const std::string& line,
                   const IconMacroValues& values, const ReaderOutcome& reader,
                   const TelepFindings& add) {
  const std::optional<IconKey> key = RecognisedKey(line, ln, add);
  if (!key) return;
  if (key->word == "Name") {
    const std::string name = ExpandIconValue(values, key->value);
    if (!IsValidGroupName(name))
      add.Add(ln, "telep.group-name",
              "group name " + U(name) + " holds one of : \\ . ~ < > : every rebuild shows a "
              "diagnostic message box");
    return;
  }
  const auto note = reader.notes.find(ln);
  FollowEntryKey(walk, ln, *key, note != reader.notes.end() ? note->second : IconLineNote{}, add);
}

// The near misses, line by line; gives the entries opened, in file order.
std::vector<Opened> WalkLines(const std::vector<std::string>& lines,
                              const IconMacroValues& values, const ReaderOutcome& reader,
                              const TelepFindings& add) {
  SectionWalk walk;
  for (size_t k = 0; k < lines.size(); ++k) {
    const int ln = static_cast<int>(k) + 1;
    const std::string line = Trim(lines[k]);
    const bool opensIcons = Contains(line, "[IconGroups]");
    if (opensIcons || Contains(line, "[GeneralIni]"))
      CloseSection(walk, ln, opensIcons, reader.completed, add);
    else if (walk.inIcons)
      CheckIconLine(walk, ln, line, values, reader, add);
  }
  if (walk.inIcons) walk.all.insert(walk.all.end(), walk.opened.begin(), walk.opened.end());
  return walk.all;
}

// Targets the component list puts somewhere (upper case): a shortcut may
// point there.
std::vector<std::string> InstalledTargets(const ProductFolder& product, Run& run) {
  std::vector<std::string> installed;
  const std::string list = product.Read(kComponentList).value_or("");
  for (const std::string& l : SplitLines(list)) {
    if (l.empty() || l[0] == ';') continue;
    ComponentLine f;
    ParseListLine(l, f);
    installed.push_back(UpperCp1250(ExpandFolderMacros(run, f.Folder) + f.FileName));
  }
  return installed;
}

// True when the shortcut's target lies in the product's folders or is
// installed by the component list.
bool TargetExists(const std::string& target, const std::vector<std::string>& installed,
                  const ProductFolder& product, Simulation& sim) {
  const std::string prog = UpperCp1250(sim.ProgramFolder() + "\\");
  const std::string base = UpperCp1250(sim.run.setup.BaseFolder + "\\");
  const std::string up = UpperCp1250(target);
  bool exists = false;
  if (up.rfind(prog, 0) == 0)
    exists = product.Locate(target.substr(prog.size())).has_value();
  else if (up.rfind(base, 0) == 0)
    exists = product.Locate("..\\" + target.substr(base.size())).has_value();
  for (const std::string& t : installed) exists = exists || t == up;
  return exists;
}

// One entry the reader completes, reported at the line that opened it.
void CheckCompletedEntry(const IconGroupEntry& e, int line, const std::string& which,
                         const std::vector<std::string>& installed,
                         const ProductFolder& product, Simulation& sim, const TelepFindings& add) {
  if (e.Target.empty()) {
    add.Add(line, "telep.no-title", which + " " + U(e.ShortcutName) + " has no Title: nothing is created");
    return;
  }
  if (e.GroupName.empty()) {
    add.Add(line, "telep.no-name",
            which + " " + U(e.ShortcutName) + " has no group Name: nothing is created");
    return;
  }
  // The shortcut's target: the program folder, "\" and the title.
  const std::string target = ResolveDotDot(sim.ProgramFolder() + "\\" + e.Target);
  if (!TargetExists(target, installed, product, sim))
    add.Add(line, "telep.target",
            which + " " + U(e.ShortcutName) + " points to " + U(target) +
                ", which is neither in the program folder nor installed by INSTALL.LST");
}

// The entries the reader completes: the k-th completion is the k-th opened
// entry.
void CheckCompletedEntries(const std::vector<Completed>& completed,
                           const std::vector<Opened>& opened, const ProductFolder& product,
                           Simulation& sim, const TelepFindings& add) {
  const std::vector<std::string> installed = InstalledTargets(product, sim.run);
  size_t next = 0;  // the opened entry the next completion belongs to
  for (const Completed& c : completed) {
    const IconGroupEntry& e = c.entry;
    // Only an IconN line fills the shortcut's name, so entries without
    // one were never opened.
    if (e.ShortcutName.empty()) continue;
    int line = c.line;
    std::string which = "an entry";
    if (next < opened.size()) {
      line = opened[next].line;
      which = "entry " + std::to_string(opened[next].number);
      ++next;
    }
    CheckCompletedEntry(e, line, which, installed, product, sim, add);
  }
}

}  // namespace

std::vector<Finding> CheckStartMenu(const ProductFolder& product, Simulation& sim) {
  std::vector<Finding> out;
  const std::optional<std::string> file = product.Read("INSTALL\\TELEP.DEF");
  if (!file) {
    out.push_back({kTelepFile, 0, Severity::Warning, "telep.missing",
                   "TELEP.DEF is missing: Ordovan creates no start-menu group"});
    return out;
  }
  const TelepFindings add(out);
  const std::vector<std::string> lines = SplitLines(*file);
  const IconMacroValues values = MacroValuesOf(product, sim.run);
  const ReaderOutcome reader = ReadAsTheProgram(lines, values);
  const std::vector<Opened> opened = WalkLines(lines, values, reader, add);
  CheckCompletedEntries(reader.completed, opened, product, sim, add);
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
