"""Unattended runs under Wine, as a deployment tool starts them: nothing on
the screen, nothing that waits, and an exit status the tool reads."""
import unittest

from winebench import COMMON_FILES, FIXTURES, PROGRAM, WineTestCase

SYS = "C:\\windows\\system32"
INSTALL = PROGRAM + "\\INSTALL"
SWITCH = "/ORDOVAN-UNATTENDED"


def fixture(name):
    return FIXTURES / name


class UnattendedUnderWine(WineTestCase):
    def run_unattended(self, *args, **kw):
        """Runs ORDOVAN.EXE through tool_status, which reads its whole exit
        status (Wine gives a Unix parent only the low eight bits); hidden=True
        runs it on a window station no one sees."""
        out = "C:\\status.txt"
        if self.m.exists(out):
            self.m.host(out).unlink()
        hidden = ("--hidden",) if kw.pop("hidden", False) else ()
        r = self.m.run(self.m.tools + "\\tool_status.exe",
                       hidden + (out, self.m.program + "\\ORDOVAN.EXE") + args, **kw)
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
        self.assertEqual(self.m.read(COMMON_FILES + "\\velkor\\restart.lst"), b"1.0.0\r\n")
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

    def lay_clean_repair(self):
        self.m.lay_product(install_lst=["NEW.DLL,$(WinSysPath),,,,2.0.0.0,A"],
                           files={INSTALL + "\\NEW.DLL": fixture("ver_2_0_0_0.dll"),
                                  SYS + "\\NEW.DLL": fixture("ver_1_0_0_0.dll")})

    def test_a_log_that_is_a_folder_ends_with_1622_and_the_log_goes_to_the_temporary_folder(self):
        self.lay_clean_repair()
        (self.m.find(INSTALL) / "ordlog.DBG").mkdir()
        r = self.run_unattended(SWITCH, "R", traces=True)
        self.assertEqual(r.code, 1622)
        self.assert_nothing_shown(r)
        traces = [t.replace("\\\\", "\\") for t in r.traces]
        said = [t for t in traces if t.startswith("ORDOVAN: run log cannot be written: "
                                                  + PROGRAM + "\\install\\ordlog.DBG")]
        self.assertEqual(len(said), 1, traces)
        temp_log = said[0].rsplit("; the log goes to ", 1)[1]
        lines = self.m.read(temp_log).decode("cp1250").split("\r\n")
        self.assertTrue(lines[0][22:].startswith(
            "! A futási napló nem írható: " + PROGRAM + "\\install\\ordlog.DBG (hibakód: "), lines)
        self.assertIn("  SIKERES MASOLAS:NEW.DLL", [l[22:] for l in lines])
        self.assertEqual(lines[-2][22:], "Kilépési kód: 1622")
        # the repair itself is what it would have been with a log
        self.assertEqual(self.m.read(SYS + "\\NEW.DLL"), fixture("ver_2_0_0_0.dll").read_bytes())
        self.assertTrue(self.m.exists(COMMON_FILES + "\\velkor\\TERMAPP.lst"))

    def test_a_file_named_velkor_where_the_marker_folder_goes_ends_with_1603_and_says_why(self):
        self.lay_clean_repair()
        self.m.write(COMMON_FILES + "\\velkor", "not a folder")
        r = self.run_unattended(SWITCH, "R")
        self.assertEqual(r.code, 1603)
        self.assert_nothing_shown(r)
        texts = self.texts()
        failed = [t for t in texts if t.startswith(
            "! Sikertelen írás: " + COMMON_FILES + "\\velkor\\TERMAPP.lst (hibakód: ")]
        self.assertEqual(len(failed), 1, "\n".join(texts))
        self.assertEqual(texts[-1], "Kilépési kód: 1603")
        # the component itself was repaired
        self.assertEqual(self.m.read(SYS + "\\NEW.DLL"), fixture("ver_2_0_0_0.dll").read_bytes())

    def test_a_window_station_no_one_sees_is_unattended_without_the_switch(self):
        # A missing stored copy: interactively its error box would wait for
        # a button no one can press there.
        self.m.lay_product(install_lst=["GONE.DLL,$(WinSysPath),,,,1.0.0.0,A"],
                           files={SYS + "\\GONE.DLL": fixture("ver_1_0_0_0.dll")})
        r = self.run_unattended("R", hidden=True, timeout=60)
        self.assertEqual(r.code, 1603)
        self.assertEqual(r.message_boxes, [])
        texts = self.texts()
        self.assertIn("! FÁJL HIÁNYZIK:GONE.DLL", texts)
        self.assertEqual(texts[-1], "Kilépési kód: 1603")


if __name__ == "__main__":
    unittest.main()
