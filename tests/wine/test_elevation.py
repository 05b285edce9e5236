"""The elevation request under Wine, where the rights failure is real: the
prefix belongs to a Unix user who may not write the system folder nor the
common files folder (the marker list's), so Wine answers access denied as
Windows does for a standard user. Wine's tokens are always elevated, so the
run is made by ORDLIMITED.EXE, a test-only build of the same sources that
reports a limited token. Wine's "runas" starts it again without more rights.

Who may change the product's files is real too: the access check of the
user's token reads what Wine makes of the Unix owner and mode. Wine shows no
file as owned by Administrators, SYSTEM or TrustedInstaller (a file of the
user's is the user's, any other is Anonymous Logon's), so the elevated
instance's own check always refuses here; the in-memory machine's scenarios
carry the runs where it passes."""
import os
import pwd
import shutil
import subprocess
import time
import unittest
from pathlib import Path

from winebench import COMMON_FILES, FIXTURES, PROGRAM, WineTestCase

SYS = "C:\\windows\\system32"
INSTALL = PROGRAM + "\\INSTALL"
SWITCH = "/ORDOVAN-ELEVATED"
ASKING = "ORDOVAN: administrator rights needed, asking once"
NO_REQUEST = "ORDOVAN: no request for administrator rights: the user may change "
REFUSED = "ORDOVAN: elevated run refused: others than administrators may change "


def all_processes(prefix):
    """(pid, command line) of every Windows process running in the prefix."""
    out = subprocess.run(["ps", "-eo", "pid=,ppid=,args="], capture_output=True, text=True).stdout
    rows = {}
    for line in out.splitlines():
        parts = line.split(None, 2)
        if len(parts) == 3:
            rows[parts[0]] = (parts[1], parts[2])
    found = []
    for pid, (ppid, args) in rows.items():
        # A child forked but not yet on its own program still shows its
        # parent's command line: it is no second instance.
        if ppid in rows and rows[ppid][1] == args:
            continue
        try:
            environ = Path(f"/proc/{pid}/environ").read_bytes().split(b"\0")
        except OSError:
            continue
        if f"WINEPREFIX={prefix}".encode() in environ:
            found.append((pid, args))
    return found


def ordovan_processes(prefix):
    """(pid, command line) of the ORDOVAN.EXE processes running in the
    prefix (other tests on the machine run their own)."""
    return [(pid, args) for pid, args in all_processes(prefix)
            if args.upper().startswith("C:\\PROD\\APP\\ORDOVAN.EXE")]


class ElevationUnderWine(WineTestCase):
    def lay_standard_users_product(self, product_writable, more_lines=()):
        """A product whose repair needs the system folder, run by a standard
        user who may or may not write the product's folder."""
        self.m.set_windows_version("win10")
        self.m.lay_product(install_lst=["NEW.DLL,$(WinSysPath),,,,1.0.0.0,A,ver_1_0_0_0.dll",
                                        *more_lines],
                           files={INSTALL + "\\ver_1_0_0_0.dll": FIXTURES / "ver_1_0_0_0.dll"})
        self.m.copy_in(FIXTURES / "ORDLIMITED.EXE", PROGRAM + "\\ORDOVAN.EXE")
        if not self.m.hand_to_standard_user((SYS, COMMON_FILES)):
            self.skipTest("needs root to make the prefix another Unix user's")
        if not product_writable:
            # root's, readable by all: as below Program Files
            top = self.m.find(PROGRAM)
            for folder, dirs, files in os.walk(top):
                os.chown(folder, 0, 0)
                os.chmod(folder, 0o755)
                for name in files:
                    os.chown(os.path.join(folder, name), 0, 0)
                    os.chmod(os.path.join(folder, name), 0o644)

    def run_watched(self):
        """Runs ORDOVAN.EXE V; the instances seen while it ran."""
        seen = set()

        def watch(proc):
            # A request that repeated itself would start instance after
            # instance: stop at the fourth instead of the timeout.
            while proc.poll() is None:
                seen.update(ordovan_processes(self.m.prefix))
                if len({pid for pid, _ in seen}) > 3:
                    proc.kill()
                    return
                time.sleep(0.1)

        r = self.m.run_ordovan("V", press_restart=True, timeout=90, while_running=watch, traces=True,
                               processes=True)
        # Wine's debug channel shows a backslash doubled
        r.traces = [t.replace("\\\\", "\\") for t in r.traces]
        return r, seen

    def assert_run_without_rights(self, r):
        # the copy into the system folder and its staged copy were refused,
        # the restart window shown once by the user's instance, nothing started
        self.assertFalse(self.m.exists(SYS + "\\NEW.DLL"))
        self.assertFalse(self.m.exists(SYS + "\\xx0.bak"))
        self.assertFalse(self.m.exists(COMMON_FILES + "\\velkor"))
        self.assertEqual(r.message_boxes, [])
        self.assertEqual(len(r.presses), 1, r.records)
        self.assertEqual(r.code, 100)  # the restart window's button
        self.assertEqual(self.m.started(count=1, timeout=3), [])

    def test_no_request_while_the_user_may_write_the_product_folder(self):
        self.lay_standard_users_product(product_writable=True)
        r, seen = self.run_watched()

        self.assertNotIn(ASKING, r.traces)
        self.assertIn(NO_REQUEST + PROGRAM, r.traces)
        self.assertEqual(len({pid for pid, _ in seen}), 1, seen)
        self.assertFalse(any(SWITCH in args for _, args in seen), seen)
        # one run, logged where the user may write
        texts = [t for _, t in self.m.log_lines()]
        self.assertEqual(sum(1 for t in texts if t.startswith("Indul:")), 1, "\n".join(texts))
        self.assertIn("Másolási hibák                : 1", texts)
        self.assert_run_without_rights(r)

    def test_one_request_while_the_user_may_not_write_it(self):
        self.lay_standard_users_product(product_writable=False)
        r, seen = self.run_watched()

        self.assertEqual(r.traces.count(ASKING), 1, r.traces)
        self.assertFalse(any(t.startswith(NO_REQUEST) for t in r.traces), r.traces)
        # the elevated instance: the switch leads its command line, it came
        # once, and it refused by the folder's security as Wine shows it.
        # Its life is short: Wine's process channel names it as it starts,
        # where a look at the running processes may come too late.
        self.assertIn("C:\\PROD\\APP\\ORDOVAN.EXE V", {args for _, args in seen})
        elevated = [c for c in r.created if SWITCH in c]
        self.assertEqual(len(elevated), 1, r.created)
        self.assertTrue(elevated[0].replace('"', "").startswith(
            "C:\\PROD\\APP\\ORDOVAN.EXE " + SWITCH + " V"), elevated)
        self.assertTrue(all(args.startswith("C:\\PROD\\APP\\ORDOVAN.EXE " + SWITCH + " V")
                            for _, args in seen if SWITCH in args), seen)
        self.assertLessEqual(len({pid for pid, _ in seen}), 2, seen)
        self.assertLessEqual(sum("ORDOVAN.EXE" in c.upper() for c in r.created), 2, r.created)
        self.assertIn(REFUSED + PROGRAM, r.traces)
        self.assertIn("ORDOVAN: no answer from the elevated instance (ignored)", r.traces)
        self.assert_run_without_rights(r)

    def test_no_request_while_the_user_may_write_where_a_server_is_registered(self):
        # The product's own folder is root's, but a DLL server goes to the
        # base folder above it ($(AppPath)), which the user may write: the
        # elevated run would register whatever the user put there.
        self.lay_standard_users_product(
            product_writable=False,
            more_lines=["PLUG.DLL,$(AppPath),$(DLLSelfRegister),,,1.0.0.0,A,ver_1_0_0_0.dll"])
        r, seen = self.run_watched()

        self.assertNotIn(ASKING, r.traces)
        self.assertIn(NO_REQUEST + "C:\\PROD", r.traces)
        self.assertEqual(len({pid for pid, _ in seen}), 1, seen)
        self.assertFalse(self.m.exists(SYS + "\\NEW.DLL"))


    def test_through_a_symbolic_link_the_elevated_copy_is_started_by_the_folders_own_path(self):
        # C:\\LINKS\\PL is a Unix symbolic link to C:\\PROD, which Wine shows as
        # a reparse point. The user starts the program through it.
        self.lay_standard_users_product(product_writable=False)
        links = self.m.host("C:\\LINKS")
        links.mkdir()
        (links / "PL").symlink_to("../PROD")
        # made by the user, in a folder of the user's
        shutil.chown(links, self.m.user)
        os.lchown(links / "PL", pwd.getpwnam(self.m.user).pw_uid, -1)
        seen = set()

        def watch(proc):
            while proc.poll() is None:
                seen.update(p for p in all_processes(self.m.prefix)
                            if p[1].upper().startswith("C:\\") and "ORDOVAN.EXE" in p[1].upper())
                time.sleep(0.1)

        r = self.m.run("C:\\LINKS\\PL\\APP\\ORDOVAN.EXE", ("V",), press_restart=True,
                       timeout=90, while_running=watch, traces=True, processes=True)
        traces = [t.replace("\\\\", "\\") for t in r.traces]
        self.assertEqual(traces.count(ASKING), 1, traces)
        # The elevated copy (refused under Wine, whose owners are never
        # administrators) names the folder as it was started: by its own path.
        # It may end before the watcher sees it; what it saw must agree, and
        # Wine's process channel names it as it starts.
        self.assertIn("ORDOVAN: elevated run refused: others than administrators may change "
                      "C:\\PROD\\APP", traces)
        self.assertFalse([t for t in traces if "LINKS" in t.upper()], traces)
        created = [c.replace('"', "") for c in r.created if SWITCH in c]
        self.assertEqual(len(created), 1, r.created)
        self.assertTrue(created[0].startswith("C:\\PROD\\APP\\ORDOVAN.EXE " + SWITCH + " V"),
                        created)
        elevated = [args for _, args in seen if SWITCH in args]
        self.assertTrue(all(args.startswith("C:\\PROD\\APP\\ORDOVAN.EXE " + SWITCH + " V")
                            for args in elevated), seen)

    def test_an_elevated_copy_started_through_a_symbolic_link_refuses(self):
        self.m.set_windows_version("win10")
        self.m.lay_product(install_lst=["NEW.DLL,$(WinSysPath),,,,1.0.0.0,A,ver_1_0_0_0.dll"],
                           files={INSTALL + "\\ver_1_0_0_0.dll": FIXTURES / "ver_1_0_0_0.dll"})
        links = self.m.host("C:\\LINKS")
        links.mkdir()
        (links / "PL").symlink_to("../PROD")
        r = self.m.run("C:\\LINKS\\PL\\APP\\ORDOVAN.EXE", (SWITCH, "R"), timeout=60, traces=True)
        traces = [t.replace("\\\\", "\\") for t in r.traces]
        self.assertIn("ORDOVAN: elevated run refused: not started by the folder's own path: "
                      "C:\\LINKS\\PL\\APP is C:\\PROD\\APP", traces)
        self.assertEqual(r.code, 0)
        self.assertFalse(self.m.exists(SYS + "\\NEW.DLL"))
        self.assertIsNone(self.m.log_lines())


class FullRightsUnderWine(WineTestCase):
    """Wine's token is an elevated one: on Windows 10 the plain program runs
    as an administrator's run does. The COM server comswap.dll tries, while
    it is being registered, to open its own stored copy for writing."""

    def register_comswap(self, version):
        self.m.set_windows_version(version)
        self.m.lay_product(install_lst=["comswap.dll,$(WinSysPath),$(DLLSelfRegister),,1,1.0.0.0,A"],
                           files={INSTALL + "\\comswap.dll": FIXTURES / "comswap.dll"})
        r = self.m.run_ordovan("R", traces=True)
        self.assertEqual(r.message_boxes, [])
        self.assertTrue(self.m.exists(SYS + "\\comswap.dll"))
        code, out = self.m.reg_query("HKLM\\Software\\OrdovanTest\\ComServer", "Swap")
        self.assertEqual(code, 0, out)
        return out, [t.replace("\\\\", "\\") for t in r.traces]

    def test_a_run_with_rights_holds_the_stored_copy_while_it_registers_it(self):
        swap, traces = self.register_comswap("win10")
        self.assertIn("refused 32", swap)  # a sharing violation
        # Wine shows the product as the (Unix) user's own, and the check of
        # the files' own security says so
        self.assertIn("ORDOVAN: running with administrator rights on files others may change: "
                      + PROGRAM, traces)

    def test_windows_xp_holds_nothing(self):
        swap, traces = self.register_comswap("winxp")
        self.assertIn("written", swap)
        self.assertFalse(any("may change" in t for t in traces), traces)

if __name__ == "__main__":
    unittest.main()
