"""The program under Wine where others can write: planted DLLs beside it and
in its current folder never run, a COM server finds the DLL that lies beside
it, and an EXE server below a folder with a blank is started by its quoted
path, never as C:\\Program.exe."""
import time
import unittest

from winebench import FIXTURES, PROGRAM, WineMachine, WineTestCase, limit

SYS = "C:\\windows\\system32"
PLANTED = FIXTURES / "planted"
# Windows takes a DLL that is not one of its KnownDLLs from the program's
# folder first; "n,b" makes Wine do the same for these two.
WINDOWS_LOAD_ORDER = "version=n,b;sfc=n,b"
# Lines of the run log that carry the time of the run.
TIMED = ("Indul:", "Vége:", "Futási idő")


def emulate_windows_load_order(machine):
    machine.env["WINEDLLOVERRIDES"] += ";" + WINDOWS_LOAD_ORDER


def planted_records(machine):
    """(event, path) of each line the planted DLLs wrote."""
    data = machine.read("C:\\planted.txt") or b""
    return [tuple(line.split("\t", 1)) for line in data.decode("cp1250").splitlines()]


def started_records(machine, count, timeout=30):
    """(command line, show state, own path) of each program the fake main
    program stood in for, once `count` of them are on record."""
    def records():
        data = machine.read("C:\\started.txt")
        if not data or not data.endswith(b"\n"):
            return []
        out = []
        for line in data.decode("utf-8").splitlines():
            cmd, _cwd, show, _arg, path = (line.split("\t") + [""] * 5)[:5]
            out.append((cmd, int(show), path))
        return out
    deadline = time.time() + limit(timeout)
    while len(records()) < count and time.time() < deadline:
        time.sleep(0.1)
    return records()


class PlantedDllsUnderWine(WineTestCase):
    """Components that need an update on Windows XP, and one that does not:
    the run reads versions (version.dll) and asks the file protection
    (sfc.dll)."""

    LIST = ["COMP.DLL,$(WinSysPath),,,1000,2.0.0.0,A",
            "SAME.DLL,$(WinSysPath),,,1000,2.0.0.0,A",
            "COMSRV.DLL,$(WinSysPath),$(DLLSelfRegister),,1,1.0.0.0,A"]

    def lay(self, machine):
        machine.lay_product(install_lst=self.LIST, files={
            SYS + "\\COMP.DLL": FIXTURES / "ver_1_0_0_0.dll",
            PROGRAM + "\\INSTALL\\COMP.DLL": FIXTURES / "ver_2_0_0_0.dll",
            SYS + "\\SAME.DLL": FIXTURES / "ver_2_0_0_0.dll",
            PROGRAM + "\\INSTALL\\SAME.DLL": FIXTURES / "ver_2_0_0_0.dll",
            PROGRAM + "\\INSTALL\\COMSRV.DLL": FIXTURES / "comsrv.dll"})
        machine.write("C:\\WORK\\readme.txt", "the folder the program is started from\r\n")

    def outcome(self, machine, r):
        texts = [t for _, t in machine.log_lines() or [] if not t.startswith(TIMED)]
        started = [(cmd, show) for cmd, show, _ in started_records(machine, 1)]
        return r.code, r.message_boxes, texts, started

    def test_planted_version_and_sfc_never_run(self):
        # The same product on a machine without planted DLLs tells what a
        # normal run looks like.
        clean = WineMachine(self.x)
        self.addCleanup(clean.close)
        for m in (self.m, clean):
            emulate_windows_load_order(m)
            self.lay(m)
        for folder in (PROGRAM, "C:\\WORK"):
            for name in ("version.dll", "sfc.dll"):
                self.m.copy_in(PLANTED / name, folder + "\\" + name)

        r = self.m.run_ordovan("V", cwd="C:\\WORK")
        records = planted_records(self.m)
        # Wine's own user32.dll imports version.dll, so with "n,b" the
        # loader maps the one beside the program at process start, before
        # any code of the program runs. Windows' user32.dll is a KnownDLL
        # and imports no version.dll. Past that, no planted DLL is loaded,
        # and the program never calls one.
        self.assertEqual([e for e in records if e != ("ATTACH static", PROGRAM + "\\version.dll")],
                         [], records)
        outcome = self.outcome(self.m, r)
        self.assertEqual(outcome, self.outcome(clean, clean.run_ordovan("V", cwd="C:\\WORK")))

        code, boxes, texts, started = outcome
        self.assertEqual((code, boxes), (1, []))
        self.assertIn("  SIKERES MASOLAS:COMP.DLL", texts)
        # Versions were read: the up-to-date file stays.
        self.assertNotIn("  SIKERES MASOLAS:SAME.DLL", texts)
        self.assertIn("  SIKERES    $(DllSelfRegister):COMSRV.DLL(-)", texts)
        self.assertEqual(len(started), 1)
        self.assertEqual(self.m.read(SYS + "\\COMP.DLL"),
                         (FIXTURES / "ver_2_0_0_0.dll").read_bytes())


class ServersUnderWine(WineTestCase):
    def test_com_server_loads_the_dll_that_lies_beside_it(self):
        # C:\PROD\BIN is on no search path: only the server's own folder
        # serves its import of COMHELP.DLL.
        self.m.lay_product(
            install_lst=["COMHELP.DLL,$(AppPath)\\BIN,,,1,1.0.0.0,A",
                         "COMUSER.DLL,$(AppPath)\\BIN,$(DLLSelfRegister),,1,1.0.0.0,A"],
            files={PROGRAM + "\\INSTALL\\COMHELP.DLL": FIXTURES / "comhelp.dll",
                   PROGRAM + "\\INSTALL\\COMUSER.DLL": FIXTURES / "comuser.dll"})
        r = self.m.run_ordovan("V")
        self.assertEqual(r.message_boxes, [])
        texts = [t for _, t in self.m.log_lines()]
        self.assertIn("  SIKERES    $(DllSelfRegister):COMUSER.DLL(-)", texts)
        self.assertIn("DLL/OCX regisztrálási hibák   : 0", texts)
        code, out = self.m.reg_query("HKLM\\Software\\OrdovanTest\\ComUser", "Helper")
        self.assertEqual(code, 0, out)
        self.assertIn("C:\\PROD\\BIN\\COMHELP.DLL", out.upper())

    def test_exe_server_below_a_folder_with_a_blank_is_started_quoted(self):
        self.m.program = "C:\\Program Files\\Prod\\APP"
        base = "C:\\Program Files\\Prod"
        self.m.lay_product(
            install_lst=["SERVER.EXE,$(AppPath)\\SRV,$(ExeSelfRegister),,1,,A"],
            files={self.m.program + "\\INSTALL\\SERVER.EXE": FIXTURES / "gui_fakemain.exe",
                   # What Windows starts for an unquoted C:\Program Files\...
                   "C:\\Program.exe": FIXTURES / "gui_fakemain.exe"})
        r = self.m.run_ordovan("V")
        self.assertEqual(r.message_boxes, [])
        self.assertIn("  SIKERES    $(ExeSelfRegister):SERVER.EXE",
                      [t for _, t in self.m.log_lines()])

        # The server and, at the end, the main program.
        records = started_records(self.m, 2)
        time.sleep(2)  # room for a late C:\Program.exe
        records = started_records(self.m, 2)
        paths = sorted(path.upper() for _, _, path in records)
        self.assertEqual(paths, [(base + "\\APP\\TERM.EXE").upper(),
                                 (base + "\\SRV\\SERVER.EXE").upper()])
        server = [(cmd, show) for cmd, show, path in records if path.upper().endswith("SERVER.EXE")]
        self.assertEqual(server, [('"%s\\SRV\\SERVER.EXE" /REGSERVER' % base, 0)])  # SW_HIDE


if __name__ == "__main__":
    unittest.main()
