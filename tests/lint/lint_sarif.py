"""ordovan-lint --sarif: one result per finding of --json (rule id, level,
file and line), every rule id among the driver's rules, and the log valid
SARIF 2.1.0 by the SARIF Multitool (tools/sarif, installed by scripts/setup).
Exit 77 (skipped) only when node is not installed."""
import json
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

lint, root = sys.argv[1], Path(sys.argv[2])
if not shutil.which("node"):
    print("skipped: node is not installed, so the SARIF Multitool cannot run")
    sys.exit(77)
multitool = root / "tools" / "sarif" / "node_modules" / ".bin" / "sarif-multitool"
if not multitool.exists():
    print(f"{multitool} is missing: run scripts/setup (npm ci in tools/sarif)")
    sys.exit(1)

central = ";;;;;;;;;;;DEMOTERM;;;;;;;;DEMOAPP;DEMOSHARED;/start\r\n"
files = {
    "KOZPONT.DEF": central,  # field 10 empty: a warning on line 1
    "INSTALL/INSTALL.LST": "\ufeffX.DLL,$(WinPath),,,,1.0.0.0,A,x.dll \r\n   \r\nY.DLL,$(winpath),,,,,A\r\n",
    "INSTALL/x.dll": "not a program",
    "INSTALL/TELEP.DEF": "[IconGroups]\r\nName=\"D\"\r\nIcon1=\"T\"\r\nTitle1=\"NOSUCH.EXE\"\r\n",
}
failed = []
with tempfile.TemporaryDirectory() as tmp:
    app = Path(tmp) / "My App"  # a blank in the base URI
    for rel, text in files.items():
        (app / rel).parent.mkdir(parents=True, exist_ok=True)
        (app / rel).write_bytes(text.encode("utf-8"))
    found = json.loads(subprocess.run([lint, "--json", str(app)], capture_output=True,
                                      text=True).stdout)["findings"]
    r = subprocess.run([lint, "--sarif", str(app)], capture_output=True, text=True)
    log = json.loads(r.stdout)
    run = log["runs"][0]
    rules = [rule["id"] for rule in run["tool"]["driver"]["rules"]]
    results = run["results"]
    if len(results) != len(found) or not found:
        failed.append(f"{len(results)} results for {len(found)} findings")
    for f, res in zip(found, results):
        loc = res["locations"][0]["physicalLocation"]
        got = (res["ruleId"], res["level"], loc["artifactLocation"]["uri"],
               loc.get("region", {}).get("startLine", 0))
        want = (f["code"], f["severity"], f["file"], f["line"])
        if got != want:
            failed.append(f"result {got} for finding {want}")
        if res["ruleId"] not in rules or rules[res.get("ruleIndex", -1)] != res["ruleId"]:
            failed.append(f"rule {res['ruleId']} not in the driver's rules at its index")
    codes = {f["code"] for f in found}
    for code in ("list.encoding", "list.blank-line", "list.stored-name", "list.macro",
                 "central.no-uninstall", "telep.target"):
        if code not in codes:
            failed.append(f"the bad folder gave no {code}")

    sarif = Path(tmp) / "lint.sarif"
    sarif.write_text(r.stdout)
    out = Path(tmp) / "validation.sarif"
    v = subprocess.run([str(multitool), "validate", str(sarif), "-o", str(out),
                        "--log", "ForceOverwrite"], capture_output=True, text=True, timeout=300)
    print(v.stdout, v.stderr)
    if v.returncode != 0 or not out.exists():
        failed.append(f"the multitool ended with {v.returncode}")
    else:
        for res in json.loads(out.read_text())["runs"][0].get("results", []):
            if res.get("level", "warning") == "error":
                failed.append("invalid: " + json.dumps(res["message"]))
print("\n".join(failed) or "SARIF log valid, one result per finding")
sys.exit(1 if failed else 0)
