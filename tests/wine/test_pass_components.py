"""The component pass of the real program under Wine: copies, registrations,
files in use on the NT family and on Windows 98, and the full check."""
import unittest

from winebench import ARCH, COMMON_FILES, FIXTURES, PROGRAM, WineTestCase

SYS = "C:\\windows\\system32"
INSTALL = PROGRAM + "\\INSTALL"


def fixture(name):
    return FIXTURES / name


class PassTestCase(WineTestCase):
    def texts(self):
        return [t for _, t in (self.m.log_lines() or [])]

    def what_the_run_did(self, result):
        """For a failure's message: what the watcher saw and the run log."""
        return "watcher: %r\nlog: %r" % (result.records, self.texts())


class ComponentPassUnderWine(PassTestCase):
    def same_bytes(self, winpath, fixture_name):
        return self.m.read(winpath) == fixture(fixture_name).read_bytes()

    def test_first_run_copies_what_is_missing_or_older(self):
        self.m.lay_product(
            install_lst=[
                "COMP.DLL,$(WinSysPath),,,1000,2.0.0.0,A",
                "XP.DLL,$(AppPath)\\BIN,,,1000,6.0.2900.5512,A,XP.DL_",
                "BIG.DLL,$(WinSysPath)\\,,,1000,1.40000.0.2,A",
                "README.TXT,$(Shared),,,10,,A",
                "OTHER.DLL,$(WinSysPath),,,10,1.0,2",
            ],
            files={
                SYS + "\\COMP.DLL": fixture("ver_1_0_0_0.dll"),
                INSTALL + "\\COMP.DLL": fixture("ver_2_0_0_0.dll"),
                INSTALL + "\\XP.DL_": fixture("ver_6_0_2900_5512.dll"),
                SYS + "\\BIG.DLL": fixture("ver_1_40000_0_2.dll"),
                INSTALL + "\\BIG.DLL": fixture("ver_1_0_0_0.dll"),
                INSTALL + "\\README.TXT": fixture("readme.txt"),
                INSTALL + "\\OTHER.DLL": fixture("ver_2_0_0_0.dll"),
            })
        r = self.m.run_ordovan("V")
        self.assertEqual(r.message_boxes, [])
        self.assertEqual(r.code, 1)  # components needed an update

        self.assertTrue(self.same_bytes(SYS + "\\COMP.DLL", "ver_2_0_0_0.dll"))
        self.assertTrue(self.same_bytes("C:\\PROD\\BIN\\XP.DLL", "ver_6_0_2900_5512.dll"))
        self.assertTrue(self.same_bytes(SYS + "\\BIG.DLL", "ver_1_40000_0_2.dll"))  # 1.40000 is newer
        self.assertTrue(self.same_bytes("C:\\PROD\\KOZOS\\README.TXT", "readme.txt"))
        self.assertFalse(self.m.exists(SYS + "\\OTHER.DLL"))  # meant for Windows 98 only

        texts = self.texts()
        copied = [t for t in texts if t.startswith("  SIKERES MASOLAS:")]
        self.assertEqual(copied, ["  SIKERES MASOLAS:COMP.DLL", "  SIKERES MASOLAS:XP.DLL",
                                  "  SIKERES MASOLAS:README.TXT"])
        self.assertIn("Másolási hibák                : 0", texts)
        self.assertEqual(len(self.m.started(1)), 1)

        # The next run finds everything in place: quick and silent.
        r = self.m.run_ordovan()
        self.assertEqual(r.code, 0)
        self.assertEqual(self.texts(), texts)

    def test_com_server_and_type_library_are_registered(self):
        self.m.lay_product(
            install_lst=[
                "COMSRV.DLL,$(WinSysPath),$(DLLSelfRegister),,1,1.0.0.0,A",
                "COMFAIL.DLL,$(WinSysPath),$(DLLSelfRegister),,1,1.0.0.0,A",
                "ORDTEST.TLB,$(WinSysPath),$(TLBRegister),,1,,A",
            ],
            files={
                INSTALL + "\\COMSRV.DLL": fixture("comsrv.dll"),
                INSTALL + "\\COMFAIL.DLL": fixture("comfail.dll"),
                INSTALL + "\\ORDTEST.TLB": fixture("ordtest.tlb"),
            })
        r = self.m.run_ordovan("V")
        self.assertEqual(r.message_boxes, [])
        texts = self.texts()
        self.assertIn("  SIKERES    $(DllSelfRegister):COMSRV.DLL(-)", texts)
        self.assertIn("! SIKERTELEN $(DllSelfRegister):COMFAIL.DLL(-)", texts)
        self.assertIn("  SIKERES    $(TLBRegister):ORDTEST.TLB", texts)
        self.assertIn("DLL/OCX regisztrálási hibák   : 1", texts)
        self.assertIn("TLB regisztrálási hibák       : 0", texts)

        code, out = self.m.reg_query("HKLM\\Software\\OrdovanTest\\ComServer", "Registered")
        self.assertEqual(code, 0, out)
        self.assertIn("COMSRV.DLL", out.upper())
        # widl builds the library for the program's own architecture, and
        # its SYSKIND names the key: win32 for the shipped program, win64
        # for the 64-bit test vehicle.
        syskind = "win32" if ARCH in ("x86", "wow64") else "win64"
        code, out = self.m.reg_query(
            "HKCR\\TypeLib\\{5B1E7C3A-2D4F-4E61-9A8B-0C1D2E3F4A51}\\1.0\\0\\" + syskind)
        self.assertEqual(code, 0, out)
        self.assertIn("ORDTEST.TLB", out.upper())

    def test_full_check_replaces_a_same_version_file_whose_bytes_differ(self):
        good = fixture("ver_2_0_0_0.dll").read_bytes()
        bad = bytearray(good)
        bad[-1] ^= 0xFF  # same length, same version, one byte off
        self.m.lay_product(
            install_lst=["COMP.DLL,$(WinSysPath),,,1000,2.0.0.0,A",
                         "SAME.DLL,$(WinSysPath),,,1000,2.0.0.0,A"],
            files={SYS + "\\COMP.DLL": bytes(bad), INSTALL + "\\COMP.DLL": good,
                   SYS + "\\SAME.DLL": good, INSTALL + "\\SAME.DLL": good})
        # A first run settles the marker list; the full check comes second.
        self.m.run_ordovan("R")
        self.assertEqual(self.m.read(SYS + "\\COMP.DLL"), bytes(bad))
        r = self.m.run_ordovan("H", "R")
        self.assertEqual(r.code, 1)
        self.assertEqual(self.m.read(SYS + "\\COMP.DLL"), good)
        self.assertIn("  SIKERES MASOLAS:COMP.DLL", self.texts())
        self.assertNotIn("  SIKERES MASOLAS:SAME.DLL", self.texts())


class FilesInUseUnderWine(PassTestCase):

    def lay_busy_component(self):
        self.m.lay_product(
            install_lst=["BUSY.DLL,$(WinSysPath),,,1000,2.0.0.0,A"],
            files={SYS + "\\BUSY.DLL": fixture("ver_1_0_0_0.dll"),
                   INSTALL + "\\BUSY.DLL": fixture("ver_2_0_0_0.dll")})

    def reboot(self):
        # wineboot -r carries out the pending renames before it returns.
        self.m.wine("wineboot", "-r", timeout=300)

    def test_nt_stages_the_file_and_the_restart_moves_it(self):
        self.lay_busy_component()
        # A restart marker someone made hidden is rewritten all the same.
        marker = COMMON_FILES + "\\velkor\\restart.lst"
        self.m.write(marker, "0.0.0\r\n")
        self.assertEqual(self.m.wine("cmd", "/c", "attrib", "+h", marker), 0)
        release = self.hold(SYS + "\\BUSY.DLL")
        r = self.m.run_ordovan("V", press_restart=True)
        self.assertEqual(r.code, 100, self.what_the_run_did(r))  # the restart window's button
        self.assertEqual(self.m.read(marker), b"1.0.0\r\n")
        texts = self.texts()
        self.assertIn("  Újraindítás kell. File:BUSY.DLL", texts)
        self.assertIn("BUSY.DLL VER: ( 1.0.0.0 - 2.0.0.0) SIZE: ( %d - 1000)"
                      % fixture("ver_1_0_0_0.dll").stat().st_size, texts)
        self.assertIn("BOOTSTRAP NT MÁSOLÁS CEL    = C:\\windows\\system32\\xx0.bak", texts)
        self.assertIn("NT MOVEFILEEX(C:\\windows\\system32\\xx0.bak,C:\\windows\\system32\\BUSY.DLL",
                      texts)
        self.assertEqual(self.m.read(SYS + "\\xx0.bak"), fixture("ver_2_0_0_0.dll").read_bytes())
        code, out = self.m.reg_query("HKLM\\System\\CurrentControlSet\\Control\\Session Manager",
                                     "PendingFileRenameOperations")
        self.assertEqual(code, 0, out)
        self.assertIn("XX0.BAK", out.upper())

        release()
        self.reboot()
        self.assertEqual(self.m.read(SYS + "\\BUSY.DLL"), fixture("ver_2_0_0_0.dll").read_bytes())
        self.assertFalse(self.m.exists(SYS + "\\xx0.bak"))

    def test_full_check_stages_a_loaded_dll_of_the_same_version_with_other_bytes(self):
        # A loaded DLL can be read: the byte check sees the difference, the
        # copy fails, and the file goes the restart way with nothing lost.
        good = fixture("ver_2_0_0_0.dll").read_bytes()
        bad = bytearray(good)
        bad[-1] ^= 0xFF
        self.m.lay_product(
            install_lst=["BUSY.DLL,$(WinSysPath),,,%d,2.0.0.0,A" % len(good)],
            files={SYS + "\\BUSY.DLL": bytes(bad), INSTALL + "\\BUSY.DLL": good})
        self.m.run_ordovan("R")  # settles the marker list
        release = self.hold(SYS + "\\BUSY.DLL")
        r = self.m.run_ordovan("H", press_restart=True)
        # A full check of an unchanged installation without error: its
        # message, then the restart window (its button ends with 100).
        self.assertEqual(r.code, 100)
        self.assertEqual(r.message_boxes,
                         [("ORDOVAN", "A komponensek ellenőrzése hibátlanul lezajlott.")])
        self.assertEqual(r.presses, ["Üzenet"])
        texts = self.texts()
        self.assertIn("  Újraindítás kell. File:BUSY.DLL", texts)
        self.assertIn("BUSY.DLL VER: ( 2.0.0.0 - 2.0.0.0) SIZE: ( %d - %d)" % (len(good), len(good)),
                      texts)
        self.assertEqual(self.m.read(SYS + "\\BUSY.DLL"), bytes(bad))
        self.assertEqual(self.m.read(SYS + "\\xx0.bak"), good)
        self.assertIn("NT MOVEFILEEX(C:\\windows\\system32\\xx0.bak,C:\\windows\\system32\\BUSY.DLL",
                      texts)
        release()
        self.reboot()
        self.assertEqual(self.m.read(SYS + "\\BUSY.DLL"), good)
        self.assertFalse(self.m.exists(SYS + "\\xx0.bak"))

    @unittest.skipIf(ARCH == "wow64", "Windows 98 has no WoW64: the 64-bit wineboot reads the "
                     "system32 that WININIT.INI names as its own")
    def test_win98_writes_wininit_and_the_restart_moves_it(self):
        self.m.set_windows_version("win98")
        self.lay_busy_component()
        self.m.write("C:\\windows\\WININIT.INI", "[Rename]\r\nC:\\windows\\system32\\BUSY.DLL=old\r\n")
        release = self.hold(SYS + "\\BUSY.DLL")
        r = self.m.run_ordovan("V", press_restart=True)
        self.assertEqual(r.code, 100)
        ini = self.m.read("C:\\windows\\WININIT.INI").decode("cp1250").split("\r\n")
        self.assertEqual(ini[:2], ["[rename]",
                                   "C:\\windows\\system32\\BUSY.DLL=C:\\windows\\system32\\xx0.bak"])
        self.assertNotIn("C:\\windows\\system32\\BUSY.DLL=old", ini)
        self.assertFalse(self.m.exists("C:\\windows\\WININIT.BAK"))
        self.assertNotIn("NT MOVEFILEEX", "\n".join(self.texts()))

        release()
        self.reboot()
        self.assertEqual(self.m.read(SYS + "\\BUSY.DLL"), fixture("ver_2_0_0_0.dll").read_bytes())


if __name__ == "__main__":
    unittest.main()
