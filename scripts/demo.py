"""The demo: Ordovan on the demo product in a fresh Wine prefix."""
import os
import shutil
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "wine"))
import winebench as wb  # noqa: E402

DEMO = ROOT / "examples" / "demo-product" / "APP"
APP = "C:\\Program Files\\Ordovan Demo\\APP"
BASE = "C:\\Program Files\\Ordovan Demo"


def show(title, lines):
    print(f"\n== {title}")
    for line in lines:
        print("   " + line)


def lay(m):
    for f in DEMO.rglob("*"):
        if f.is_file():
            rel = str(f.relative_to(DEMO)).replace("/", "\\")
            m.copy_in(f, APP + "\\" + rel)
    m.copy_in(wb.EXE, APP + "\\ORDOVAN.EXE")
    m.copy_in(wb.FIXTURES / "gui_fakemain.exe", APP + "\\DEMOTERM.EXE")
    m.copy_in(wb.FIXTURES / "gui_fakemain.exe", BASE + "\\DEMOAPP\\UnInstall.exe")
    for line in (DEMO / "INSTALL" / "INSTALL.LST").read_text("cp1250").splitlines():
        if line and not line.startswith(";"):
            stored = line.split(",")[7]
            m.copy_in(wb.FIXTURES / stored, APP + "\\INSTALL\\" + stored)
    # a TELEP.DEF in the program folder too: a run without a component list
    # (the finish's other branch) refreshes the shortcuts from it
    m.copy_in(DEMO / "INSTALL" / "TELEP.DEF", APP + "\\TELEP.DEF")


def log_text(m):
    data = m.read(APP + "\\install\\ordlog.DBG")
    return data.decode("cp1250").splitlines() if data else []


def main():
    own_display = os.environ.get("DISPLAY")
    x = None
    if own_display:
        class Own:
            display = own_display
        x = Own()
        wb.ensure_template(own_display)
    else:
        x = wb.XServer()
        wb.ensure_template(x.display)
    m = wb.WineMachine(x)
    try:
        lay(m)
        exe = APP + "\\ORDOVAN.EXE"

        print("Ordovan demo: the product lies in", APP)
        lint = ROOT / "build" / "native" / "ordovan-lint"
        if lint.exists():
            out = subprocess.run([str(lint), "--no-color", str(m.host(APP))],
                                 capture_output=True, text=True)
            show(f"ordovan-lint on the program folder: exit status {out.returncode}",
                 (out.stdout + out.stderr).splitlines())
        r = m.run(exe, ())
        show(f"first run (no switches): exit status {r.code}", [
            f"message boxes: {r.message_boxes or 'none'}"])
        show("run log after the first run", log_text(m))
        before = len(log_text(m))

        r = m.run(exe, ("--user", "demo"))
        show(f"second run (no switches): exit status {r.code}",
             [f"new log lines: {len(log_text(m)) - before} (a quick, silent check)"])

        shots = []

        def snap(proc):
            if not own_display and wb.wait_for(
                    lambda: any(c == "#32770" for c, _ in wb.top_windows(m)), 30):
                shots.append(x.screenshot("demo-check-window"))

        r = m.run(exe, ("V",), hold=3, while_running=snap)
        show(f"visible run (V) of the unchanged installation: exit status {r.code}",
             [f"message box: {b}" for b in r.message_boxes])

        show("the main program was started as", [
            f"{cmd}   (folder {folder}, show state {state})" for cmd, folder, state in m.started(2)])
        for name in ("DEMOCORE.DLL",):
            show(f"{name} in the system folder", [str(m.exists("C:\\windows\\system32\\" + name))])
        code, out = m.reg_query(
            "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ordovan Demo Terminal")
        show("uninstall entry", [l for l in out.splitlines() if l.strip()])
        links = [str(p.relative_to(m.prefix / "drive_c")) for p in (m.prefix / "drive_c").rglob("*.lnk")]
        show("shortcuts", links or ["none"])
        if shots:
            show("screenshot", [str(s) for s in shots])
    finally:
        m.close()
        if not own_display:
            x.stop()


if __name__ == "__main__":
    main()
