"""Shell integration of the real ORDOVAN.EXE under Wine: the start-menu group
and its desktop copy from TELEP.DEF, the uninstall entry, and the repair of
an old desktop shortcut before a product without a component list starts."""
import time
import unittest

from winebench import FIXTURES, PROGRAM, WineTestCase, limit

UNINSTALL = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
GROUP = "Ordovan Demó"
APP = "TERM APP"  # a blank in the uninstaller's path

TELEP = "\r\n".join([
    "; start-menu group",
    "[IconGroups]",
    'Name="%s"' % GROUP,
    'Icon1="Terminál"',
    'Title1="TERM.EXE"',
    'Argument1="-a $(AppPath)\\ADAT"',
    'Icon2="Kézikönyv"',
    'Title2="KEZI.TXT"',
    "Link2=",
    "[GeneralIni]",
    "Valami=1",
]) + "\r\n"


class ShellTest(WineTestCase):

    def read_link(self, winpath):
        """The shortcut's fields through IShellLinkA, or None when it is missing."""
        if not self.m.exists(winpath):
            return None
        out = "C:\\readlnk.txt"
        code = self.m.wine(self.m.tools + "\\tool_readlnk.exe", "read", winpath, out)
        self.assertEqual(code, 0, winpath)
        fields = {}
        for line in self.m.read(out).decode("cp1250").splitlines():
            name, _, value = line.partition("\t")
            fields[name] = value
        return fields

    def write_link(self, winpath, target, workdir, args="", icon=""):
        code = self.m.wine(self.m.tools + "\\tool_readlnk.exe", "write", winpath, target, workdir,
                           args, icon, "1")
        self.assertEqual(code, 0, winpath)

    def lay(self, telep_in_program=False, uninstaller=True):
        files = {PROGRAM + "\\INSTALL\\TELEP.DEF": TELEP}
        if telep_in_program:
            files[PROGRAM + "\\TELEP.DEF"] = TELEP
        if uninstaller:
            files["C:\\PROD\\%s\\UnInstall.exe" % APP] = "MZ"
        self.m.lay_product(fields={10: "Ordovan Demo", 20: APP},
                           install_lst=["; no components"], files=files)

    def wait_started(self):
        deadline = time.time() + limit(30)
        while time.time() < deadline and not self.m.started():
            time.sleep(0.2)
        return self.m.started()

    def run_first(self):
        result = self.m.run_ordovan(timeout=180)
        self.assertEqual(result.message_boxes, [])
        self.assertTrue(self.wait_started(), "main program not started")
        return result

    def test_first_run_makes_group_desktop_copy_and_uninstall_entry(self):
        programs = self.m.shell_folder("HKLM", "Common Programs", "C:\\AllUsers\\Programs")
        desktop = self.m.shell_folder("HKLM", "Common Desktop", "C:\\AllUsers\\Desktop")
        self.lay()
        self.run_first()

        group = programs + "\\" + GROUP
        term = self.read_link(group + "\\Terminál.lnk")
        self.assertIsNotNone(term)
        self.assertEqual(term["TARGET"].lower(), (PROGRAM + "\\TERM.EXE").lower())
        self.assertEqual(term["ARGUMENTS"], "-a C:\\PROD\\%s\\ADAT" % APP)
        manual = self.read_link(group + "\\Kézikönyv.lnk")
        self.assertIsNotNone(manual, "the entry before [GeneralIni] is created too")
        self.assertEqual(manual["TARGET"].lower(), (PROGRAM + "\\KEZI.TXT").lower())
        copy = self.read_link(desktop + "\\Kézikönyv.lnk")
        self.assertIsNotNone(copy)
        self.assertEqual(copy["TARGET"].lower(), (PROGRAM + "\\KEZI.TXT").lower())
        self.assertFalse(self.m.exists(desktop + "\\Terminál.lnk"))

        key = UNINSTALL + "\\Ordovan Demo"
        _, out = self.m.reg_query(key, "DisplayName")
        self.assertIn("Ordovan Demo", out)
        _, out = self.m.reg_query(key, "UninstallString")
        self.assertIn('"C:\\PROD\\%s\\UnInstall.exe"' % APP, out)

    def test_old_desktop_shortcut_is_rewritten_before_the_main_program(self):
        # The branch without a component list refreshes the shortcuts before it
        # starts the main program one folder up.
        programs = self.m.shell_folder("HKLM", "Common Programs", "C:\\AllUsers\\Programs")
        desktop = self.m.shell_folder("HKLM", "Common Desktop", "C:\\AllUsers\\Desktop")
        self.m.lay_product(fields={10: "Ordovan Demo", 20: APP}, install_lst=None,
                           files={PROGRAM + "\\INSTALL\\TELEP.DEF": TELEP, PROGRAM + "\\TELEP.DEF": TELEP})
        self.m.copy_in(FIXTURES / "gui_fakemain.exe", "C:\\PROD\\TERM.EXE")
        self.m.write("C:\\Prog\\Ordovan\\Start.exe", "MZ")
        self.write_link(desktop + "\\Régi.lnk", "C:\\Prog\\Install\\Ordovan\\Start.exe",
                        "C:\\Prog\\INSTALL", "-r 1", "C:\\Prog\\Install\\Ordovan\\Start.exe")
        self.write_link(desktop + "\\Más.lnk", "C:\\Prog\\Other.exe", "C:\\Prog\\INSTALL")
        self.run_first()

        fixed = self.read_link(desktop + "\\Régi.lnk")
        self.assertEqual(fixed["TARGET"], "C:\\Prog\\Ordovan\\Start.exe")
        self.assertEqual(fixed["WORKDIR"], "C:\\Prog")
        self.assertEqual(fixed["ARGUMENTS"], "-r 1")
        self.assertEqual(fixed["ICON"], "C:\\Prog\\Install\\Ordovan\\Start.exe,2")
        self.assertEqual(fixed["DESCRIPTION"], "ShellLink Sample")
        self.assertEqual(fixed["HOTKEY"], "0")
        other = self.read_link(desktop + "\\Más.lnk")
        self.assertEqual(other["DESCRIPTION"], "original")
        self.assertEqual(other["WORKDIR"], "C:\\Prog\\INSTALL")
        # the group is made again, but the refresh copies nothing to the desktop
        self.assertIsNotNone(self.read_link(programs + "\\" + GROUP + "\\Terminál.lnk"))
        names = sorted(p.name for p in self.m.find(desktop).iterdir())
        self.assertEqual(names, sorted(["Régi.lnk", "Más.lnk"]))
        # rewritten before the main program wrote its record
        lnk_time = self.m.find(desktop + "\\Régi.lnk").stat().st_mtime
        started_time = self.m.find("C:\\started.txt").stat().st_mtime
        self.assertLessEqual(lnk_time, started_time)

    def test_a_run_with_a_component_list_leaves_old_desktop_shortcuts_alone(self):
        self.m.shell_folder("HKLM", "Common Programs", "C:\\AllUsers\\Programs")
        desktop = self.m.shell_folder("HKLM", "Common Desktop", "C:\\AllUsers\\Desktop")
        self.lay(telep_in_program=True, uninstaller=False)
        self.write_link(desktop + "\\Régi.lnk", "C:\\Prog\\Install\\Ordovan\\Start.exe",
                        "C:\\Prog\\INSTALL")
        self.run_first()
        old = self.read_link(desktop + "\\Régi.lnk")
        self.assertEqual(old["TARGET"], "C:\\Prog\\Install\\Ordovan\\Start.exe")
        self.assertEqual(old["WORKDIR"], "C:\\Prog\\INSTALL")

    def test_windows_98_uses_the_per_user_folders(self):
        self.m.set_windows_version("win98")
        programs = self.m.shell_folder("HKCU", "Programs", "C:\\User\\Programs")
        desktop = self.m.shell_folder("HKCU", "Desktop", "C:\\User\\Desktop")
        common = self.m.shell_folder("HKLM", "Common Programs", "C:\\AllUsers\\Programs")
        common_desktop = self.m.shell_folder("HKLM", "Common Desktop", "C:\\AllUsers\\Desktop")
        self.lay(uninstaller=False)
        self.run_first()

        self.assertIsNotNone(self.read_link(programs + "\\" + GROUP + "\\Terminál.lnk"))
        self.assertIsNotNone(self.read_link(desktop + "\\Kézikönyv.lnk"))
        self.assertFalse(self.m.exists(common + "\\" + GROUP))
        self.assertFalse(self.m.exists(common_desktop + "\\Kézikönyv.lnk"))


if __name__ == "__main__":
    unittest.main()
