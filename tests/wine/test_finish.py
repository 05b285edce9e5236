"""Whole runs under Wine: the finish's branches, message boxes and the log."""
import unittest

from winebench import FIXTURES, PROGRAM, WineTestCase

SYS = "C:\\windows\\system32"
INSTALL = PROGRAM + "\\INSTALL"


class FinishUnderWine(WineTestCase):
    def lay(self, lines, stored=(), installed=()):
        files = {INSTALL + "\\" + name: FIXTURES / src for name, src in stored}
        files.update({path: FIXTURES / src for path, src in installed})
        self.m.lay_product(install_lst=lines, files=files)

    def test_first_verbose_run_logs_line_by_line(self):
        self.lay(["OLD.DLL,$(WinSysPath),,,,2.0.0.0,A,ver_2_0_0_0.dll",
                  "NEW.DLL,$(WinSysPath),,,,1.0.0.0,A,ver_1_0_0_0.dll",
                  "SAME.DLL,$(AppPath)\\TERMAPP\\,,,,6.0.2900.5512,A,ver_6_0_2900_5512.dll",
                  "W98.DLL,$(WinSysPath),,,,1.0.0.0,2,ver_1_0_0_0.dll"],
                 stored=[("ver_2_0_0_0.dll", "ver_2_0_0_0.dll"), ("ver_1_0_0_0.dll", "ver_1_0_0_0.dll"),
                         ("ver_6_0_2900_5512.dll", "ver_6_0_2900_5512.dll")],
                 installed=[(SYS + "\\OLD.DLL", "ver_1_0_0_0.dll"),
                            ("C:\\PROD\\TERMAPP\\SAME.DLL", "ver_6_0_2900_5512.dll")])
        r = self.m.run_ordovan("V")
        self.assertEqual(r.code, 1)  # components were updated
        texts = [t for _, t in self.m.log_lines()]
        body = texts[texts.index("                                           (Tényleges - Szükséges)") + 1:]
        self.assertEqual(body[:3], ["  SIKERES MASOLAS:OLD.DLL", "  SIKERES MASOLAS:NEW.DLL",
                                    "-------------------------------"])
        self.assertEqual(texts[:9], [
            "=" * 28, texts[1], "-" * 28, "ORDOVAN (1.0.61)",
            "KOZPONT.DEF futtatandó = TERM", "KOZPONT.DEF futtatandó = TERMAPP",
            "KOZPONT.DEF futtatandó = KOZOS", "KOZPONT.DEF futtatandó = -x",
            "Start menű újraépítése."])
        self.assertEqual(texts[9:11], ["Operációs rendszer = WINXP",
                                       " " * 43 + "(Tényleges - Szükséges)"])
        closing = ["-" * 31, "Másolási hibák                : 0", "Windows File Protection       : 0",
                   "TLB regisztrálási hibák       : 0", "DLL/OCX regisztrálási hibák   : 0", "-" * 31]
        self.assertEqual(body[2:8], closing)
        self.assertTrue(body[8].startswith("Vége:"))
        self.assertEqual(body[9:11], ["=" * 31, ""])
        self.assertEqual(self.m.read(SYS + "\\OLD.DLL"), (FIXTURES / "ver_2_0_0_0.dll").read_bytes())
        self.assertEqual(self.m.read(SYS + "\\NEW.DLL"), (FIXTURES / "ver_1_0_0_0.dll").read_bytes())
        self.assertFalse(self.m.exists(SYS + "\\W98.DLL"))
        self.assertEqual(len(self.m.started(1)), 1)

    def test_changed_run_starts_the_main_program_right_after_the_closing_block(self):
        # The finish of a run with a component list refreshes no shortcuts, so
        # nothing reads KOZPONT.DEF again between the closing block and the start.
        self.lay(["NEW.DLL,$(WinSysPath),,,,1.0.0.0,A,ver_1_0_0_0.dll"],
                 stored=[("ver_1_0_0_0.dll", "ver_1_0_0_0.dll")])
        r = self.m.run_ordovan()
        self.assertEqual(r.code, 1)  # a changed installation, a component updated
        texts = [t for _, t in self.m.log_lines()]
        start = texts.index("TERM.EXE indítása")
        self.assertEqual(texts[start - 2:start], ["=" * 31, ""])
        self.assertEqual([t for t in texts[start - 2:] if t.startswith("KOZPONT.DEF futtatandó = ")], [])
        self.assertEqual(len(texts), start + 2)
        self.assertTrue(texts[start + 1].startswith("Futási idő = "), texts[start + 1])
        self.assertEqual(len(self.m.started(1)), 1)

    def test_switch_r_updates_without_window_or_start(self):
        self.lay(["NEW.DLL,$(WinSysPath),,,,1.0.0.0,A,ver_1_0_0_0.dll"],
                 stored=[("ver_1_0_0_0.dll", "ver_1_0_0_0.dll")])
        r = self.m.run_ordovan("R")
        self.assertEqual(r.code, 1)
        self.assertEqual(r.message_boxes, [])
        self.assertTrue(self.m.exists(SYS + "\\NEW.DLL"))
        self.assertEqual(self.m.started(), [])

    def test_error_in_an_unchanged_installation_keeps_the_window_open(self):
        # up to date, but its stored copy is gone: an error on every run
        self.lay(["SAME.DLL,$(WinSysPath),,,,1.0.0.0,A,gone.dll"],
                 installed=[(SYS + "\\SAME.DLL", "ver_1_0_0_0.dll")])
        first = self.m.run_ordovan()
        self.assertEqual(first.code, 0)
        self.assertEqual(len(self.m.started(1)), 1)  # a changed installation starts the program
        r = self.m.run_ordovan(press_exit=True)
        self.assertEqual(r.message_boxes, [("ORDOVAN", "Hiba történt a komponensek ellenörzése során.")])
        self.assertEqual(len(r.presses), 1)  # the window waited for its exit button
        self.assertEqual(r.code, 0)
        self.assertEqual(len(self.m.started()), 1)  # the exit button starts nothing

    def test_unknown_macro_shows_its_message_box_also_in_a_quick_run(self):
        self.lay(["X.DLL,$(winpath),,,,1.0.0.0,A,ver_1_0_0_0.dll"],
                 stored=[("ver_1_0_0_0.dll", "ver_1_0_0_0.dll")])
        for run in range(2):
            r = self.m.run_ordovan()
            self.assertEqual(r.message_boxes, [("Hiba", "Nem értelmezhető a >$(winpath)\\<. Nincs ellenőrzés!")])
            self.assertEqual(r.code, 0)

    def test_without_list_the_main_program_one_folder_up_starts_minimised(self):
        self.m.lay_product(install_lst=None)
        self.m.copy_in(FIXTURES / "gui_fakemain.exe", "C:\\PROD\\TERM.EXE")
        r = self.m.run_ordovan("a")
        self.assertEqual(r.code, 0)
        self.assertEqual(r.message_boxes, [])
        self.assertIsNone(self.m.read(PROGRAM + "\\install\\ordlog.DBG"))
        started = self.m.started(1)
        self.assertEqual(started, [('"C:\\PROD\\TERM.exe" -x; a ', "C:\\PROD", "2")])


if __name__ == "__main__":
    unittest.main()
