"""The demo product must lint clean: lays examples/demo-product/APP with its
stored copies (the mingw-built fixtures) into a temporary folder, as
scripts/demo.py lays it into Wine, and runs ordovan-lint --strict on it.
Exit 77 (skipped) when the fixtures have not been built."""
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

lint, root = sys.argv[1], Path(sys.argv[2])
fixtures = Path(os.environ.get("ORDOVAN_WINDOWS_BUILD", root / "build" / "windows")) / "fixtures"
demo = root / "examples" / "demo-product" / "APP"

with tempfile.TemporaryDirectory() as tmp:
    app = Path(tmp) / "APP"
    shutil.copytree(demo, app)
    for line in (demo / "INSTALL" / "INSTALL.LST").read_text("cp1250").splitlines():
        if line and not line.startswith(";"):
            stored = fixtures / line.split(",")[7]
            if not stored.exists():
                print(f"skipped: {stored} not built")
                sys.exit(77)
            shutil.copy(stored, app / "INSTALL" / stored.name)
    shutil.copy(fixtures / "gui_fakemain.exe", app / "DEMOTERM.EXE")
    r = subprocess.run([lint, "--strict", "--no-color", str(app)], capture_output=True, text=True)
    print(r.stdout, r.stderr)
    if r.returncode != 0 or "0 errors, 0 warnings" not in r.stdout:
        sys.exit(1)
    # The dry run on a fresh XP machine installs every XP component.
    machine = Path(tmp) / "xp.txt"
    machine.write_text("os = 6\nprogram = C:\\Program Files\\Ordovan Demo\\APP\n")
    r = subprocess.run([lint, "--json", "--machine", str(machine), str(app)],
                       capture_output=True, text=True)
    print(r.stdout, r.stderr)
    if r.returncode != 0 or '"action": "skip other system"' not in r.stdout:
        sys.exit(1)
