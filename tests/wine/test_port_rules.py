"""The table of port rules (tests/portrules) on the real Win32 side under
Wine: the same cases the native suite runs on the in-memory machine. Cases
that Wine cannot show are named by the table and skipped with their reason."""
import subprocess
import unittest

from winebench import WINE, WineTestCase


class PortRulesUnderWine(WineTestCase):
    def test_every_case_wine_can_show_holds(self):
        self.m.host("C:\\rules").mkdir(parents=True)
        out = self.m.host("C:\\rules.txt")
        # stdout to a file, not a pipe: wine's services would hold a pipe open.
        with open(out, "wb") as f:
            code = subprocess.run(
                [WINE, self.m.tools + "\\portrules.exe", "C:\\rules",
                 self.m.tools + "\\ver_2_0_0_0.dll"],
                env=self.m.env, stdout=f, stderr=subprocess.DEVNULL, timeout=300).returncode
        lines = out.read_bytes().decode("cp1250", "replace").splitlines()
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
                         {"line ends", "sharing", "case", "attributes", "registry strings"})
        self.assertTrue(all(" -- " in l for l in skipped), skipped)
        print("\n".join(results))


if __name__ == "__main__":
    unittest.main()
