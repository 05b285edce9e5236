/*
 * Lays a product's files onto the in-memory machine and runs Main on it through a Session. The
 * run's result and its log lines, with their stamps cut off, come back together. The machine is
 * shared state: files laid beforehand and anything a run writes stay for later runs.
 */
#include "tests/support/Scenario.h"

#include "startup/Main.h"

namespace ordovan::test {

std::string CentralText(const std::map<int, std::string>& fields) {
  // Fields are joined by number up to the highest, with gaps left empty: {2:"a", 4:"b"} gives
  // ";a;;b" plus CR LF, and an empty map gives only CR LF.
  int n = fields.empty() ? 0 : fields.rbegin()->first;
  std::string out;
  for (int i = 1; i <= n; ++i) {
    if (i > 1) out += ";";
    auto it = fields.find(i);
    if (it != fields.end()) out += it->second;
  }
  return out + "\r\n";
}

void LayProduct(FakeMachine& m, const Product& p) { LayProductAt(m, p, kProgram); }

void LayProductAt(FakeMachine& m, const Product& p, const std::string& program) {
  m.AddFile(program + "\\KOZPONT.DEF", CentralText(p.fields));
  m.AddFile(program + "\\INSTALL\\KOZPONT.DEF", CentralText(p.fields));
  m.AddFile(program + "\\ORDOVAN.EXE", "MZ");
  auto main = p.fields.find(12);
  if (main != p.fields.end() && !main->second.empty())
    m.AddFile(program + "\\" + main->second + ".EXE", "MZ");
  m.AddFile(program + "\\INSTALL\\zorv.ver", p.terminalVersion + "\r\n");
  if (p.withList) {
    std::string list;
    for (const auto& l : p.installList) list += l + "\r\n";
    m.AddFile(program + "\\INSTALL\\INSTALL.LST", list);
  }
}

std::vector<std::string> LogTexts(FakeMachine& m) {
  std::vector<std::string> out;
  if (!m.HasFile(kLog)) return out;
  const std::string data = m.Content(kLog);
  size_t pos = 0;
  while (pos < data.size()) {
    size_t e = data.find("\r\n", pos);
    if (e == std::string::npos) e = data.size();
    std::string line = data.substr(pos, e - pos);
    // The stamp is 22 characters; a shorter line is kept whole, and a final CR LF adds no empty
    // line.
    out.push_back(line.size() >= 22 ? line.substr(22) : line);
    pos = e + 2;
  }
  return out;
}

Outcome RunProgram(FakeMachine& m, const std::string& commandLine) {
  m.commandLine = commandLine;
  m.currentFolder = kProgram;
  Platform platform = m.platform();
  return RunOn(m, platform);
}

Outcome RunOn(FakeMachine& m, Platform& platform) {
  Session run(platform);
  Outcome o;
  try {
    o.code = Main(run);
  } catch (const ProgramEnded& e) {
    o.ended = true;
    o.code = e.code;
  }
  o.log = LogTexts(m);
  return o;
}

}  // namespace ordovan::test
