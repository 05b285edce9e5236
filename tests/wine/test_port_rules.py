"""The table of port rules (tests/portrules) on the real Win32 side under
Wine: the same cases the native suite runs on the in-memory machine. Cases
that Wine cannot show are named by the table and skipped with their reason."""
import os
import shutil
import subprocess
import unittest

from winebench import ARCH, STANDARD_USER, WINE, WINE_DIR, WineTestCase, limit, standard_user


class PortRulesUnderWine(WineTestCase):
    def setUp(self):
        super().setUp()
        rules = self.m.host("C:\\rules")
        rules.mkdir(parents=True, exist_ok=True)
        # Wine keeps the hidden and system attributes in an extended
        # attribute, which the VM's tmpfs (Linux before 6.6) cannot hold:
        # there the rules' folder lies on the prefix image's ext4, attached
        # as a snapshot, so nothing written there stays.
        image = WINE_DIR.parent / f"img-{ARCH}"
        if self.m.overlay and image.is_dir():
            scratch = image / f"rules-{os.getpid()}"
            shutil.rmtree(scratch, ignore_errors=True)
            scratch.mkdir()
            subprocess.run(["mount", "--bind", str(scratch), str(rules)], check=True)
            self.addCleanup(shutil.rmtree, scratch, ignore_errors=True)
            self.addCleanup(subprocess.run, ["umount", "-l", str(rules)], check=False)

    def run_rules(self, *extra, user=None):
        self.m.host("C:\\rules").mkdir(parents=True, exist_ok=True)
        out = self.m.host("C:\\rules.txt")
        cmd = [WINE, self.m.tools + "\\portrules.exe", "C:\\rules",
               self.m.tools + "\\ver_2_0_0_0.dll", *extra]
        env = self.m.env
        if user is not None:
            env = dict(env, HOME=str(self.m.dir), TMPDIR=str(self.m.dir / "tmp"), USER=STANDARD_USER)
            cmd = ["runuser", "-u", STANDARD_USER, "--", "env", *[f"{k}={v}" for k, v in env.items()],
                   *cmd]
        # stdout to a file, not a pipe: wine's services would hold a pipe open.
        with open(out, "wb") as f:
            code = subprocess.run(cmd, env=env, stdout=f, stderr=subprocess.DEVNULL,
                                  timeout=limit(300)).returncode
        return code, out.read_bytes().decode("cp1250", "replace").splitlines()

    def test_rights_as_a_unix_user_who_may_not_write_the_system_folder(self):
        uid = standard_user()
        if uid is None:
            self.skipTest("needs root to make the prefix another Unix user's")
        # The prefix is the standard user's, with its own wineserver; only the
        # system folder stays root's.
        self.m.server.stop()
        (self.m.dir / "tmp").mkdir()
        self.m.host("C:\\rules").mkdir(parents=True, exist_ok=True)
        self.m.host("C:\\rules.txt").touch()
        subprocess.run(["chown", "-R", STANDARD_USER, str(self.m.dir)], check=True)
        system = self.m.find("C:\\windows\\system32")
        os.chown(system, 0, 0)
        os.chmod(system, 0o755)
        try:
            code, lines = self.run_rules("--standard-user", user=uid)
        finally:
            subprocess.run(["runuser", "-u", STANDARD_USER, "--", "env",
                            f"WINEPREFIX={self.m.prefix}", f"TMPDIR={self.m.dir / 'tmp'}",
                            "wineserver", "-k"], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=limit(60))
        results = lines[1:]
        self.assertEqual(code, 0, "\n".join(lines))
        passed = sorted(l for l in results if l.startswith("PASS "))
        self.assertEqual(passed, ["PASS rights: a standard user makes no file in the system folder",
                                  "PASS rights: a standard user writes its own folders"],
                         "\n".join(lines))

    def test_every_case_wine_can_show_holds(self):
        code, lines = self.run_rules()
        self.assertTrue(lines and lines[0].startswith("CASES "), lines)
        total = int(lines[0].split()[1])
        results = lines[1:]
        failed = [l for l in results if not l.startswith(("PASS ", "SKIP "))]
        self.assertEqual(failed, [])
        self.assertEqual(code, 0, "\n".join(results))
        self.assertEqual(len(results), total, "\n".join(results))
        passed = [l for l in results if l.startswith("PASS ")]
        skipped = [l for l in results if l.startswith("SKIP ")]
        # Every rule but the rights has cases that Wine shows; each skipped
        # case names why.
        self.assertEqual({l[5:].split(":")[0] for l in passed},
                         {"line ends", "sharing", "case", "attributes", "replacing",
                          "errors", "registry strings"})
        self.assertTrue(all(" -- " in l for l in skipped), skipped)
        print("\n".join(results))


if __name__ == "__main__":
    unittest.main()
