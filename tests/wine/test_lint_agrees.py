"""The dry run of ordovan-lint agrees with the real program under Wine.

Each case lays a product into a fresh prefix, describes that machine to the
native ordovan-lint (--json --machine), then runs ORDOVAN.EXE and checks,
line by line, that what the dry run announced is what happened: "copy"
lines now hold the stored copy's bytes and have their success line in the
log, "up to date" lines were not touched, "skip other system" lines left
nothing, and the registrations it names are the ones the log reports."""
import json
import os
import re
import shutil
import struct
import subprocess
import tempfile
import unittest
import importlib
import sys
from pathlib import Path

from winebench import FIXTURES, PROGRAM, ROOT, WineTestCase


def load_demo_script():
    """scripts/demo.py, whose lay() puts the demo product into a prefix."""
    if str(ROOT / "scripts") not in sys.path:
        sys.path.insert(0, str(ROOT / "scripts"))
    return importlib.import_module("demo")

NATIVE = Path(os.environ.get("ORDOVAN_NATIVE_BUILD", ROOT / "build" / "native"))
LINT = NATIVE / "ordovan-lint"
DEMO = ROOT / "examples" / "demo-product" / "APP"
DEMO_APP = "C:\\Program Files\\Ordovan Demo\\APP"
SYS = "C:\\windows\\system32"

# Registration kinds: the dry run's note word -> the log's word.
LOG_KIND = {"DLLSelfRegister": "DllSelfRegister", "RegisterTLB": "TLBRegister"}
VERIFY_KIND = {"DLLRegister": "DllSelfRegister", "TLBRegister": "TLBRegister"}
REGISTERED = re.compile(r"^  SIKERES    \$\((\w+)\):([^(]+)")
VERIFIED = re.compile(r"^  'V' (\w+) - OK\s*:([^(]+)")


def file_version(data):
    """The file version of a PE file's VS_FIXEDFILEINFO, found by its
    signature; None without one. Independent of the lint's own reader."""
    at = data.find(struct.pack("<I", 0xFEEF04BD))
    if at < 0 or at + 16 > len(data):
        return None
    ms, ls = struct.unpack_from("<II", data, at + 8)
    return "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)


def machine_description(m, program, installed):
    """The description of the prefix: an XP machine with Wine's folders and
    every installed component as laid (version and size from its bytes)."""
    lines = ["os = 6", "windows = C:\\windows", "system = " + SYS,
             "common-files = C:\\Program Files\\Common Files",
             "program = " + program, "verbose = yes"]
    for winpath in installed:
        data = m.read(winpath)
        props = [winpath, "size %d" % len(data)]
        if file_version(data):
            props.append("version " + file_version(data))
        lines.append("file = " + " | ".join(props))
    return "\n".join(lines) + "\n"


def log_texts(m, program):
    data = m.read(program + "\\install\\ordlog.DBG") or b""
    return [line.decode("cp1250")[22:] for line in data.split(b"\r\n")[:-1]]


class LintAgreesWithOrdovan(WineTestCase):
    @classmethod
    def setUpClass(cls):
        if not LINT.exists():
            raise AssertionError(f"{LINT} is not built (set ORDOVAN_NATIVE_BUILD)")
        super().setUpClass()

    def dry_run(self, program, installed):
        """Runs the native lint on a host copy of the laid program folder."""
        tmp = Path(tempfile.mkdtemp(prefix="ordovan-agree-"))
        self.addCleanup(shutil.rmtree, tmp, True)
        folder = tmp / "APP"
        shutil.copytree(self.m.find(program), folder)
        desc = tmp / "machine.txt"
        desc.write_text(machine_description(self.m, program, installed))
        r = subprocess.run([str(LINT), "--json", "--machine", str(desc), str(folder)],
                           capture_output=True, text=True, timeout=60)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        report = json.loads(r.stdout)
        self.assertEqual(report["errors"], 0, report["findings"])
        steps = report["dryRun"]["steps"]
        # The description must hold every target that is already there.
        described = {p.upper() for p in installed}
        for s in steps:
            if s["target"] and self.m.exists(s["target"]):
                self.assertIn(s["target"].upper(), described, "undescribed file on the machine")
        return steps

    def stored_copy(self, program, line_no):
        lst = self.m.read(program + "\\INSTALL\\INSTALL.LST").decode("cp1250").split("\r\n")
        fields = lst[line_no - 1].split(",")
        stored = fields[7] if len(fields) > 7 and fields[7] else fields[0]
        return self.m.read(program + "\\INSTALL\\" + stored)

    def anywhere_on_drive(self, name, program):
        """Host paths of files called name outside the product's INSTALL."""
        install = self.m.find(program + "\\INSTALL")
        return [p for p in (self.m.prefix / "drive_c").rglob("*")
                if p.name.lower() == name.lower() and p.is_file() and install not in p.parents]

    def check_agreement(self, program, steps, before, result):
        texts = log_texts(self.m, program)
        self.assertTrue(texts, "no run log")
        self.assertTrue(steps)
        expected_regs, copies = set(), 0
        for s in steps:
            name, action = s["file"], s["action"]
            with self.subTest(line=s["line"], file=name, action=action):
                regs = [n.split(" ", 2)[1] for n in s["notes"] if n.startswith("register: ")]
                expected_regs |= {(LOG_KIND[k], name.upper()) for k in regs}
                after = self.m.read(s["target"]) if s["target"] else None
                if action in ("copy", "copy + register"):
                    copies += 1
                    self.assertEqual(after, self.stored_copy(program, s["line"]),
                                     "the target does not hold the stored copy")
                    if "DLLSelfRegister" in regs:
                        ok = "  SIKERES    $(DllSelfRegister):" + name + "("
                    elif "RegisterTLB" in regs:
                        ok = "  SIKERES    $(TLBRegister):" + name
                    else:
                        ok = "  SIKERES MASOLAS:" + name
                    self.assertTrue(any(t.startswith(ok) for t in texts), ok)
                elif action in ("up to date", "up to date + register"):
                    self.assertIsNotNone(before[s["line"]], "up to date, yet missing before the run")
                    self.assertEqual(after, before[s["line"]], "an up-to-date file was touched")
                    self.assertNotIn("  SIKERES MASOLAS:" + name, texts)
                elif action == "skip other system":
                    self.assertEqual(self.anywhere_on_drive(name, program), [])
                    self.assertFalse([t for t in texts if name.upper() in t.upper()])
                else:
                    self.fail("no case in this test foresees " + action)
        # Registrations: what the dry run registers is what the log reports
        # as registered (on copy) or verified (an unchanged file, verbose run).
        logged = set()
        for t in texts:
            if (hit := REGISTERED.match(t)):
                logged.add((hit.group(1), hit.group(2).upper()))
            elif (hit := VERIFIED.match(t)):
                logged.add((VERIFY_KIND[hit.group(1)], hit.group(2).strip().upper()))
        self.assertEqual(logged, expected_regs)
        self.assertFalse([t for t in texts if t.startswith("! ")], texts)
        self.assertEqual(result.message_boxes, [])
        self.assertEqual(result.code, 1 if copies else 0)

    def test_demo_product_first_run(self):
        # Laid as the demo script lays it.
        demo = load_demo_script()
        self.assertEqual(demo.APP, DEMO_APP)
        demo.lay(self.m)

        steps = self.dry_run(DEMO_APP, installed=[])
        self.assertEqual(sorted({s["action"] for s in steps}),
                         ["copy", "copy + register", "skip other system"])
        before = {s["line"]: self.m.read(s["target"]) if s["target"] else None for s in steps}
        result = self.m.run(DEMO_APP + "\\ORDOVAN.EXE", ())
        self.check_agreement(DEMO_APP, steps, before, result)

    def test_older_missing_and_current_components(self):
        size = {n: (FIXTURES / n).stat().st_size for n in
                ("ver_1_0_0_0.dll", "ver_2_0_0_0.dll", "ver_6_0_2900_5512.dll", "comsrv.dll")}
        self.m.lay_product(
            install_lst=[
                "OLDCOMP.DLL,$(WinSysPath),,,%d,2.0.0.0,A,ver_2_0_0_0.dll" % size["ver_2_0_0_0.dll"],
                "NEWCOMP.DLL,$(AppPath)\\BIN\\,,,%d,6.0.2900.5512,A,ver_6_0_2900_5512.dll"
                % size["ver_6_0_2900_5512.dll"],
                "CURCOMP.DLL,$(WinSysPath),,,%d,1.0.0.0,A,ver_1_0_0_0.dll" % size["ver_1_0_0_0.dll"],
                "CURCOM.DLL,$(WinSysPath),$(DLLSelfRegister),,%d,1.0.0.0,A,comsrv.dll"
                % size["comsrv.dll"],
                "OLD98.DLL,$(WinSysPath),,,%d,1.0.0.0,2,ver_1_0_0_0.dll" % size["ver_1_0_0_0.dll"],
            ])
        for stored in size:
            self.m.copy_in(FIXTURES / stored, PROGRAM + "\\INSTALL\\" + stored)
        installed = {
            SYS + "\\OLDCOMP.DLL": "ver_1_0_0_0.dll",  # older than the line wants
            SYS + "\\CURCOMP.DLL": "ver_2_0_0_0.dll",  # newer: stays
            SYS + "\\CURCOM.DLL": "comsrv.dll",        # the same server: stays, verified
        }
        for winpath, fixture in installed.items():
            self.m.copy_in(FIXTURES / fixture, winpath)

        steps = self.dry_run(PROGRAM, installed=list(installed))
        self.assertEqual([(s["file"], s["action"]) for s in steps], [
            ("OLDCOMP.DLL", "copy"), ("NEWCOMP.DLL", "copy"), ("CURCOMP.DLL", "up to date"),
            ("CURCOM.DLL", "up to date + register"), ("OLD98.DLL", "skip other system")])
        before = {s["line"]: self.m.read(s["target"]) if s["target"] else None for s in steps}
        result = self.m.run_ordovan()
        self.check_agreement(PROGRAM, steps, before, result)


if __name__ == "__main__":
    unittest.main()
