"""Start-up, run log and exit codes of the real program under Wine."""
import re
import subprocess
import time
import unittest

from winebench import FIXTURES, LOG, PROGRAM, WINE, WineTestCase, limit, top_windows, wait_for

# Loaded at the first step that needs them, never by a run that needs none.
LOADED_WHEN_NEEDED = {"ole32.dll", "oleaut32.dll", "shell32.dll"}


class StartupUnderWine(WineTestCase):
    def test_verbose_run_logs_header_in_code_page_1250(self):
        self.m.lay_product(install_lst=[])
        r = self.m.run_ordovan("V")
        self.assertEqual(r.code, 0)
        self.assertEqual(r.message_boxes, [])
        lines = self.m.log_lines()
        texts = [t for _, t in lines]
        self.assertEqual(texts[0], "=" * 28)
        self.assertTrue(texts[1].startswith("Indul:") and len(texts[1]) == len("Indul:2026.12.12 10:20:30"))
        self.assertEqual(texts[2], "-" * 28)
        self.assertEqual(texts[3], "ORDOVAN (1.0.61)")
        self.assertEqual(texts[4], "KOZPONT.DEF futtatandó = TERM")
        self.assertEqual(texts.count("=" * 28), 1)
        self.assertIn("Operációs rendszer = WINXP", texts)
        self.assertIn("Másolási hibák                : 0", texts)
        self.assertEqual(texts[-2], "TERM.EXE indítása")
        self.assertRegex(texts[-1], r"^Futási idő = [0-9]+(,[0-9]+)? másodperc$")
        raw = self.m.read(LOG)
        self.assertIn(b"M\xe1sol\xe1si hib\xe1k", raw)
        self.assertIn(b"futtatand\xf3 = TERM\r\n", raw)
        # every stamp reads yyyy.mm.dd hh:mm:ss
        for stamp, _ in lines:
            self.assertRegex(stamp, r"^\d{4}\.\d{2}\.\d{2} \d{2}:\d{2}:\d{2}$")
        started = self.m.started(1)
        self.assertEqual(len(started), 1)
        self.assertEqual(started[0][0], '"C:\\PROD\\APP\\TERM.EXE" -x; ')
        self.assertEqual(started[0][1].upper(), "C:\\PROD\\APP")
        self.assertEqual(started[0][2], "1")  # SW_SHOWNORMAL

    def test_quick_run_logs_nothing(self):
        self.m.lay_product(install_lst=["; nothing to check"])
        self.assertEqual(self.m.run_ordovan().code, 0)
        first = self.m.read(LOG)
        self.assertIsNotNone(first)  # the first run finds no marker list: a full check
        r = self.m.run_ordovan("extra", "args")
        self.assertEqual(r.code, 0)
        self.assertEqual(self.m.read(LOG), first)
        started = self.m.started(2)
        self.assertEqual(len(started), 2)
        self.assertEqual(started[1][0], '"C:\\PROD\\APP\\TERM.EXE" -x; extra args ')

    def test_exit_status_carries_the_code(self):
        cases = [
            ("missing definition", None, "Nem található a KOZPONT.DEF állomány!", 200),
            ("damaged definition", {21: ""}, "Sérült a KOZPONT.DEF állomány!", 201),
            ("no list", {}, "Az INSTALL könyvtárban nincs INSTALL.LST.|Kérem ellenőrizze a telepítést.", 202),
        ]
        for name, fields, text, code in cases:
            with self.subTest(name):
                self.m.lay_product(fields=fields or {}, install_lst=None if code == 202 else [])
                if fields is None:
                    self.m.find(PROGRAM + "\\KOZPONT.DEF").unlink()
                r = self.m.run_ordovan()
                self.assertEqual(r.code, code)
                self.assertEqual(len(r.message_boxes), 1)
                caption, shown = r.message_boxes[0]
                self.assertEqual(caption, "Hiba")
                self.assertEqual(shown.replace("||", "|"), text)
                self.assertEqual(self.m.started(), [])
                self.m.write(PROGRAM + "\\KOZPONT.DEF", "")  # reset for the next case
                if self.m.exists(PROGRAM + "\\INSTALL\\INSTALL.LST"):
                    self.m.find(PROGRAM + "\\INSTALL\\INSTALL.LST").unlink()

    def test_second_instance_ends_at_once_without_a_window(self):
        self.m.lay_product(install_lst=[])
        self.m.find(PROGRAM + "\\KOZPONT.DEF").unlink()
        first = self.m.start(PROGRAM + "\\ORDOVAN.EXE")
        try:
            self.assertTrue(wait_for(lambda: any(c == "Hiba" for _, c in top_windows(self.m)), 60))
            before = top_windows(self.m)
            second = self.m.start(PROGRAM + "\\ORDOVAN.EXE", "V")
            self.assertEqual(second.wait(limit(60)), 0)
            # nothing new appeared, and the first instance still waits
            self.assertEqual(sorted(top_windows(self.m)), sorted(before))
            self.assertIsNone(first.poll())
        finally:
            first.kill()
            first.wait()

    def loaded_by_ordovan(self, *args):
        """The exit status and the DLLs (file names, lower case) that
        ORDOVAN.EXE's own process loaded in a run, from Wine's loader
        trace; the main program it starts is another process and is left
        out."""
        trace = self.m.dir / "loaddll.txt"
        env = dict(self.m.env, WINEDEBUG="-all,+pid,+loaddll")
        with open(trace, "w+b") as out:
            proc = subprocess.Popen([WINE, PROGRAM + "\\ORDOVAN.EXE", *args], env=env,
                                    stdout=subprocess.DEVNULL, stderr=out)
            code = proc.wait(limit(120))
            out.seek(0)
            lines = out.read().decode("utf-8", "replace").splitlines()
        loads = [re.match(r'([0-9a-f]+):.*Loaded L"(?:[^"]*\\)?([^"\\]+)"', l) for l in lines]
        loads = [(m.group(1), m.group(2).lower()) for m in loads if m]
        pid = next(p for p, name in loads if name == "ordovan.exe")
        return code, {name for p, name in loads if p == pid}

    def test_a_quick_check_loads_no_com_or_shell_and_a_registration_does(self):
        # A quick check with the splash, of an installation that needs
        # nothing: none of the three is loaded.
        self.m.lay_product(install_lst=["TERV.TXT,$(Shared),,,10,,A"],
                           files={PROGRAM + "\\INSTALL\\TERV.TXT": FIXTURES / "readme.txt",
                                  "C:\\PROD\\KOZOS\\TERV.TXT": FIXTURES / "readme.txt"})
        self.assertEqual(self.m.run_ordovan().code, 0)  # the first run: a full check
        code, quick = self.loaded_by_ordovan()
        self.assertEqual(code, 0)
        self.assertIn("user32.dll", quick)  # the trace sees the program's own loads
        self.assertEqual(quick & LOADED_WHEN_NEEDED, set(), sorted(quick))
        # A type library to register: oleaut32 (and ole32 for COM) come
        # when that step needs them.
        self.m.lay_product(install_lst=["ORDTEST.TLB,$(WinSysPath),$(TLBRegister),,1,,A"],
                           files={PROGRAM + "\\INSTALL\\ORDTEST.TLB": FIXTURES / "ordtest.tlb"})
        code, registering = self.loaded_by_ordovan("R")
        self.assertEqual(code, 1)  # a component was updated
        self.assertLessEqual({"ole32.dll", "oleaut32.dll"}, registering, sorted(registering))


if __name__ == "__main__":
    unittest.main()
