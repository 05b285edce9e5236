"""Unattended runs under Wine, as a deployment tool starts them: nothing on
the screen, nothing that waits, and an exit status the tool reads."""
import unittest

from winebench import FIXTURES, PROGRAM, WineTestCase

SYS = "C:\\windows\\system32"
INSTALL = PROGRAM + "\\INSTALL"
SWITCH = "/ORDOVAN-UNATTENDED"


def fixture(name):
    return FIXTURES / name


class UnattendedUnderWine(WineTestCase):
    def run_unattended(self, *args, **kw):
        """Runs ORDOVAN.EXE through tool_status, which reads its whole exit
        status (Wine gives a Unix parent only the low eight bits)."""
        out = "C:\\status.txt"
        if self.m.exists(out):
            self.m.host(out).unlink()
        r = self.m.run(self.m.tools + "\\tool_status.exe", (out, self.m.program + "\\ORDOVAN.EXE") + args, **kw)
        self.assertEqual(r.code, 0, "tool_status could not start the program")
        r.code = int(self.m.read(out))
        return r

    def texts(self):
        return [t for _, t in (self.m.log_lines() or [])]

    def assert_nothing_shown(self, r):
        ours = [w for w in r.windows_seen if w[0].startswith("ORDOVAN") or w[0] == "#32770"]
        self.assertEqual(ours, [])
        self.assertEqual(r.message_boxes, [])


    def test_clean_repair_ends_with_0_and_a_log(self):
        self.m.lay_product(install_lst=["NEW.DLL,$(WinSysPath),,,,2.0.0.0,A"],
                           files={INSTALL + "\\NEW.DLL": fixture("ver_2_0_0_0.dll"),
                                  SYS + "\\NEW.DLL": fixture("ver_1_0_0_0.dll")})
        r = self.run_unattended(SWITCH, "R")
        self.assertEqual(r.code, 0)
        self.assert_nothing_shown(r)
        self.assertEqual(self.m.read(SYS + "\\NEW.DLL"), fixture("ver_2_0_0_0.dll").read_bytes())
        texts = self.texts()
        self.assertIn("  SIKERES MASOLAS:NEW.DLL", texts)
        self.assertEqual(texts[-1], "Kilépési kód: 0")
        self.assertEqual(self.m.started(), [])
        # The next run has nothing to do, logs it all the same, and starts
        # the main program (no R) without ever passing the switch on.
        r = self.run_unattended(SWITCH, "a")
        self.assertEqual(r.code, 0)
        self.assert_nothing_shown(r)
        self.assertEqual(self.texts()[-1], "Kilépési kód: 0")
        started = self.m.started(1)
        self.assertEqual(len(started), 1)
        self.assertTrue(started[0][0].endswith("-x; a "), started[0])

    def test_file_in_use_ends_by_itself_with_3010_and_the_move_recorded(self):
        self.m.lay_product(install_lst=["BUSY.DLL,$(WinSysPath),,,1000,2.0.0.0,A"],
                           files={SYS + "\\BUSY.DLL": fixture("ver_1_0_0_0.dll"),
                                  INSTALL + "\\BUSY.DLL": fixture("ver_2_0_0_0.dll")})
        self.hold(SYS + "\\BUSY.DLL")
        r = self.run_unattended(SWITCH, "R", timeout=120)
        self.assertEqual(r.code, 3010)
        self.assert_nothing_shown(r)
        self.assertEqual(r.presses, [])
        code, out = self.m.reg_query("HKLM\\System\\CurrentControlSet\\Control\\Session Manager",
                                     "PendingFileRenameOperations")
        self.assertEqual(code, 0, out)
        self.assertIn("BUSY.DLL", out.upper())
        self.assertEqual(self.m.read("C:\\Program Files\\Common Files\\velkor\\restart.lst"), b"1.0.0\r\n")
        texts = self.texts()
        self.assertIn("Kilépés Win NT - újraindítás", texts)
        self.assertEqual(texts[-1], "Kilépési kód: 3010")

    def test_missing_stored_copy_and_damaged_definition_end_with_1603(self):
        self.m.lay_product(install_lst=["GONE.DLL,$(WinSysPath),,,,1.0.0.0,A"],
                           files={SYS + "\\GONE.DLL": fixture("ver_1_0_0_0.dll")})
        r = self.run_unattended(SWITCH, "R")
        self.assertEqual(r.code, 1603)
        self.assert_nothing_shown(r)
        self.assertIn("! FÁJL HIÁNYZIK:GONE.DLL", self.texts())
        # A message box that would have stopped an interactive run: its text
        # goes to the log, and the run ends as after its OK button.
        self.m.write(PROGRAM + "\\KOZPONT.DEF", "only;one;field\r\n")
        r = self.run_unattended(SWITCH)
        self.assertEqual(r.code, 1603)
        self.assert_nothing_shown(r)
        self.assertEqual(self.texts()[-2:], ["! Sérült a KOZPONT.DEF állomány!", "Kilépési kód: 1603"])
        self.assertEqual(self.m.started(), [])


if __name__ == "__main__":
    unittest.main()
