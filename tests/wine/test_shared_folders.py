"""Several products on one machine, shown by the real program under Wine:
two products that install the same DLLs into the system folder, started
at the same moment, and a target that its attributes (read-only and
hidden), not a program, keep from being replaced."""
import os
import re
import unittest

from winebench import FIXTURES, PROGRAM, WineTestCase, standard_user

SYS = "C:\\windows\\system32"
OURS = re.compile(r"^(~ordovan-[0-9A-Fa-f]{8}\.tmp|xx\d+\.bak)$", re.IGNORECASE)
UNATTENDED = ("/ORDOVAN-UNATTENDED", "R")
ROUNDS = 3
DLLS = ["SHR%02d.DLL" % i for i in range(30)]


class SharedFoldersTestCase(WineTestCase):
    def leftovers(self, folder):
        host = self.m.find(folder)
        return sorted(p.name for p in host.iterdir() if OURS.match(p.name)) if host else []

    def texts(self, program):
        self.m.program = program
        try:
            return [t for _, t in (self.m.log_lines() or [])]
        finally:
            self.m.program = PROGRAM


class TwoProductsUnderWine(SharedFoldersTestCase):
    def test_two_products_writing_the_same_system_dlls_at_once_collide_nowhere(self):
        old = (FIXTURES / "ver_1_0_0_0.dll").read_bytes()
        new = (FIXTURES / "ver_2_0_0_0.dll").read_bytes()
        # Each its own starter's name: one instance per name.
        products = [("C:\\PRODA\\APP", "ORDOVAN.EXE", "APPA"), ("C:\\PRODB\\APP", "ORDB.EXE", "APPB")]
        for program, exe, folder in products:
            self.m.program = program
            self.m.lay_product(fields={20: folder},
                               install_lst=["%s,$(WinSysPath),,,%d,2.0.0.0,A" % (n, len(new))
                                            for n in DLLS],
                               files={program + "\\INSTALL\\" + n: new for n in DLLS})
            if exe != "ORDOVAN.EXE":
                self.m.host(program + "\\ORDOVAN.EXE").rename(self.m.host(program + "\\" + exe))
        self.m.program = PROGRAM

        for round_ in range(ROUNDS):
            with self.subTest(round=round_):
                for n in DLLS:
                    self.m.write(SYS + "\\" + n, old)
                for program, _, _ in products:
                    log = self.m.find(program + "\\install\\ordlog.DBG")
                    if log:
                        log.unlink()
                procs = [self.m.start(program + "\\" + exe, *UNATTENDED)
                         for program, exe, _ in products]
                codes = [p.wait(300) for p in procs]
                logs = {program: self.texts(program) for program, _, _ in products}

                # 0: repaired, no error, no restart asked for (3010), no
                # copy error (1603); the exit status as the shell sees it
                self.assertEqual([c & 0xFF for c in codes], [0, 0], logs)
                for program, _, _ in products:
                    texts = self.texts(program)
                    self.assertIn("Másolási hibák                : 0", texts, program)
                    self.assertEqual([t for t in texts if t.startswith("! ")], [], program)
                for n in DLLS:
                    self.assertEqual(self.m.read(SYS + "\\" + n), new, n)
                self.assertEqual(self.leftovers(SYS), [])
                self.assertFalse(self.m.exists("C:\\windows\\wininit.ini"))
                code, out = self.m.reg_query(
                    "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager",
                    "PendingFileRenameOperations")
                self.assertNotIn("SHR", out.upper())


class AttributesUnderWine(SharedFoldersTestCase):
    # Wine renames over a read-only file of the user's own even when not run
    # as root (Windows refuses with error 5), so this shows the outcome, not
    # the refusal: the in-memory scenarios (test_shared_folders.cpp) refuse.
    def test_a_read_only_hidden_target_is_replaced_or_reported_never_staged(self):
        old = (FIXTURES / "ver_1_0_0_0.dll").read_bytes()
        new = (FIXTURES / "ver_2_0_0_0.dll").read_bytes()
        self.m.lay_product(install_lst=["ATTR.DLL,$(WinSysPath),,,%d,2.0.0.0,A" % len(new)],
                           files={PROGRAM + "\\INSTALL\\ATTR.DLL": new})
        # Wine run as root writes over a read-only file: run as another user,
        # who owns the prefix (the system folder too, so that only the
        # attributes refuse).
        if not self.m.hand_to_standard_user(protected=()):
            self.skipTest("needs root to make the prefix another Unix user's")
        for round_ in range(ROUNDS):
            with self.subTest(round=round_):
                # the user's own file: only its attributes may refuse
                os.chown(self.m.write(SYS + "\\ATTR.DLL", old), standard_user(), -1)
                self.m.wine("cmd", "/c", "attrib", "+r", "+h", SYS + "\\ATTR.DLL")
                log = self.m.find(PROGRAM + "\\install\\ordlog.DBG")
                if log:
                    log.unlink()
                r = self.m.run_ordovan(*UNATTENDED, timeout=120)
                texts = self.texts(PROGRAM)

                self.assertNotEqual(r.code, 3010, texts)  # no restart asked for
                self.assertEqual(self.leftovers(SYS), [])
                replaced = self.m.read(SYS + "\\ATTR.DLL") == new
                reported = ("! Sikertelen másolás (%s\\ATTR.DLL). Nem frissíthető." % SYS) in texts
                self.assertTrue(replaced or reported, texts)
                self.assertEqual(r.code, 0 if replaced else 1603, texts)
                self.assertFalse(self.m.exists("C:\\windows\\wininit.ini"))


if __name__ == "__main__":
    unittest.main()
