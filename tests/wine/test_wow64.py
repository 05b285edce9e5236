"""The shipped 32-bit ORDOVAN.EXE under WoW64 (a win64 prefix), as on a
64-bit Windows: its system folder is SysWOW64, its HKLM\\Software the
32-bit view, and the delayed moves are carried out at boot by 64-bit code.
Runs in the wow64 mode only (ORDOVAN_WINE_ARCH=wow64)."""
import unittest

from test_pass_components import FilesInUseUnderWine, PassTestCase, fixture
from winebench import ARCH, NATIVE_SYSTEM, PROGRAM

# The folders as the 32-bit program names them (the bench maps them as the
# file system redirector does): its system32 is SysWOW64; the 64-bit
# system32 is reached as sysnative.
SYS32 = "C:\\windows\\system32"   # what the 32-bit program names its system folder
WOW = "C:\\windows\\syswow64"     # where that name leads for it
INSTALL = PROGRAM + "\\INSTALL"
CLSID = "{6C1A2B3D-4E5F-4A6B-8C9D-0E1F2A3B4C5D}"
TYPELIB = "{5B1E7C3A-2D4F-4E61-9A8B-0C1D2E3F4A51}"
UNINSTALL = "Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ordovan Demo"


@unittest.skipUnless(ARCH == "wow64", "the wow64 mode only")
class Wow64UnderWine(PassTestCase):
    reboot = FilesInUseUnderWine.reboot

    def test_system_folder_component_is_found_and_replaced_in_syswow64(self):
        # An older copy where the 32-bit program looks, a newer 64-bit one
        # beside it in the real system32: only the first counts, only it moves.
        self.m.lay_product(
            install_lst=["COMP.DLL,$(WinSysPath),,,1000,2.0.0.0,A"],
            files={WOW + "\\COMP.DLL": fixture("ver_1_0_0_0.dll"),
                   NATIVE_SYSTEM + "\\COMP.DLL": fixture("ver_6_0_2900_5512.dll"),
                   INSTALL + "\\COMP.DLL": fixture("ver_2_0_0_0.dll")})
        r = self.m.run_ordovan("V")
        self.assertEqual(r.message_boxes, [])
        self.assertEqual(r.code, 1)
        self.assertIn("  SIKERES MASOLAS:COMP.DLL", self.texts())
        self.assertEqual(self.m.read(WOW + "\\COMP.DLL"), fixture("ver_2_0_0_0.dll").read_bytes())
        self.assertEqual(self.m.read(NATIVE_SYSTEM + "\\COMP.DLL"), fixture("ver_6_0_2900_5512.dll").read_bytes())

    def test_component_in_use_is_moved_at_the_restart_onto_the_32_bit_file(self):
        new = fixture("ver_2_0_0_0.dll").read_bytes()
        self.m.lay_product(
            install_lst=["BUSY.DLL,$(WinSysPath),,,1000,2.0.0.0,A"],
            files={WOW + "\\BUSY.DLL": fixture("ver_1_0_0_0.dll"),
                   INSTALL + "\\BUSY.DLL": fixture("ver_2_0_0_0.dll")})
        release = self.hold(SYS32 + "\\BUSY.DLL")  # a 32-bit holder: SysWOW64's file
        r = self.m.run_ordovan("V", press_restart=True)
        self.assertEqual(r.code, 100, self.what_the_run_did(r))
        texts = self.texts()
        # The log keeps the names the program uses ...
        self.assertIn("BOOTSTRAP NT MÁSOLÁS CEL    = C:\\windows\\system32\\xx0.bak", texts)
        self.assertIn("NT MOVEFILEEX(C:\\windows\\system32\\xx0.bak,C:\\windows\\system32\\BUSY.DLL",
                      texts)
        self.assertEqual(self.m.read(WOW + "\\xx0.bak"), new)
        # ... the move is recorded with the folder's real name, which the
        # 64-bit code at boot reads as the same folder.
        code, out = self.m.reg_query("HKLM\\System\\CurrentControlSet\\Control\\Session Manager",
                                     "PendingFileRenameOperations", view="64")
        self.assertEqual(code, 0, out)
        self.assertIn("SYSWOW64\\XX0.BAK", out.upper())
        self.assertIn("SYSWOW64\\BUSY.DLL", out.upper())

        release()
        self.reboot()
        self.assertEqual(self.m.read(WOW + "\\BUSY.DLL"), new)
        self.assertFalse(self.m.exists(WOW + "\\xx0.bak"))
        self.assertFalse(self.m.exists(NATIVE_SYSTEM + "\\BUSY.DLL"))
        self.assertFalse(self.m.exists(NATIVE_SYSTEM + "\\xx0.bak"))

    def test_com_server_and_type_library_land_in_the_32_bit_view(self):
        self.m.lay_product(
            install_lst=["COMOBJ.DLL,$(WinSysPath),$(DLLSelfRegister),,1,1.0.0.0,A",
                         "ORDTEST.TLB,$(WinSysPath),$(TLBRegister),,1,,A"],
            files={INSTALL + "\\COMOBJ.DLL": fixture("comobj.dll"),
                   INSTALL + "\\ORDTEST.TLB": fixture("ordtest.tlb")})
        r = self.m.run_ordovan("V")
        self.assertEqual(r.message_boxes, [])
        texts = self.texts()
        self.assertIn("  SIKERES    $(DllSelfRegister):COMOBJ.DLL(-)", texts)
        self.assertIn("  SIKERES    $(TLBRegister):ORDTEST.TLB", texts)
        self.assertTrue(self.m.exists(WOW + "\\COMOBJ.DLL"))

        server = "HKCR\\CLSID\\%s\\InprocServer32" % CLSID
        code, out = self.m.reg_query(server, view="32")
        self.assertEqual(code, 0, out)
        self.assertIn("COMOBJ.DLL", out.upper())
        code, out = self.m.reg_query(server, view="64")
        self.assertNotEqual(code, 0, "a 32-bit server must stay out of the 64-bit view: " + out)
        code, out = self.m.reg_query(
            "HKCR\\TypeLib\\%s\\1.0\\0\\win32" % TYPELIB, view="32")
        self.assertEqual(code, 0, out)
        self.assertIn("ORDTEST.TLB", out.upper())

        # A 32-bit client finds the class and makes the object.
        code = self.m.wine(self.m.tools + "\\tool_cocreate.exe", CLSID, "C:\\cocreate.txt")
        self.assertEqual(code, 0, self.m.read("C:\\cocreate.txt"))

    def test_uninstall_entry_is_listed_with_the_32_bit_programs(self):
        self.m.lay_product(fields={10: "Ordovan Demo", 20: "TERMAPP"},
                           install_lst=["; no components"],
                           files={"C:\\PROD\\TERMAPP\\UnInstall.exe": "MZ"})
        self.m.run_ordovan("R")
        code, out = self.m.reg_query("HKLM\\SOFTWARE\\WOW6432Node\\" + UNINSTALL, "DisplayName",
                                     view="64")
        self.assertEqual(code, 0, out)
        self.assertIn("Ordovan Demo", out)
        code, out = self.m.reg_query("HKLM\\SOFTWARE\\" + UNINSTALL, "DisplayName", view="64")
        self.assertNotEqual(code, 0, "the 64-bit programs' list must not hold it: " + out)


# The bench's own cases of the base class run in their own file.
del FilesInUseUnderWine, PassTestCase

if __name__ == "__main__":
    unittest.main()
