"""The elevation request under Wine, where the rights failure is real: the
prefix belongs to a Unix user who may not write the system folder nor the
common files folder (the marker list's), so Wine answers access denied as
Windows does for a standard user. Wine's tokens are never limited, so the run
is made by ORDLIMITED.EXE, a test-only build of the same sources that
reports a limited token. Wine's "runas" starts it again without more rights:
the elevated instance meets access denied too."""
import subprocess
import time
import unittest
from pathlib import Path

from winebench import FIXTURES, PROGRAM, WineTestCase

SYS = "C:\\windows\\system32"
INSTALL = PROGRAM + "\\INSTALL"
SWITCH = "/ORDOVAN-ELEVATED"
ASKING = "ORDOVAN: administrator rights needed, asking once"


def ordovan_processes(prefix):
    """(pid, command line) of the ORDOVAN.EXE processes running in the
    prefix (other tests on the machine run their own)."""
    out = subprocess.run(["ps", "-eo", "pid=,args="], capture_output=True, text=True).stdout
    found = []
    for pid, args in (l.strip().split(" ", 1) for l in out.splitlines() if " " in l.strip()):
        if not args.upper().startswith("C:\\PROD\\APP\\ORDOVAN.EXE"):
            continue
        try:
            environ = Path(f"/proc/{pid}/environ").read_bytes().split(b"\0")
        except OSError:
            continue
        if f"WINEPREFIX={prefix}".encode() in environ:
            found.append((pid, args))
    return found


class ElevationUnderWine(WineTestCase):
    def test_an_elevated_instance_that_meets_access_denied_never_asks_again(self):
        self.m.set_windows_version("win10")
        self.m.lay_product(install_lst=["NEW.DLL,$(WinSysPath),,,,1.0.0.0,A,ver_1_0_0_0.dll"],
                           files={INSTALL + "\\ver_1_0_0_0.dll": FIXTURES / "ver_1_0_0_0.dll"})
        self.m.copy_in(FIXTURES / "ORDLIMITED.EXE", PROGRAM + "\\ORDOVAN.EXE")
        if not self.m.hand_to_standard_user((SYS, "C:\\Program Files\\Common Files")):
            self.skipTest("needs root to make the prefix another Unix user's")

        seen = set()

        def watch(proc):
            # A request that repeated itself would start instance after
            # instance: stop at the third run header instead of the timeout.
            while proc.poll() is None:
                seen.update(ordovan_processes(self.m.prefix))
                if self.headers() > 2:
                    proc.kill()
                    return
                time.sleep(0.1)

        r = self.m.run_ordovan("V", press_restart=True, timeout=90, while_running=watch, traces=True)
        texts = [t for _, t in self.m.log_lines()]

        # one request, one elevated instance (each verbose run logs a header),
        # and it did not ask again
        self.assertEqual(r.traces.count(ASKING), 1, r.traces)
        self.assertEqual(self.headers(), 2, "\n".join(texts))
        # what the process list caught (the waiting instance lives through
        # the whole run): the switch leads the elevated one's command line,
        # and no more than two instances ever ran
        self.assertIn("C:\\PROD\\APP\\ORDOVAN.EXE V", {args for _, args in seen})
        self.assertTrue(all(args.startswith("C:\\PROD\\APP\\ORDOVAN.EXE " + SWITCH + " V")
                            for _, args in seen if SWITCH in args), seen)
        self.assertLessEqual(len({pid for pid, args in seen if SWITCH in args}), 1, seen)
        self.assertLessEqual(len({pid for pid, _ in seen}), 2, seen)

        # the waiting instance stopped at its first failure (the marker
        # folder) and, after the answer, wrote nothing more
        second = [i for i, t in enumerate(texts) if t.startswith("Indul:")][1] - 1
        self.assertEqual(texts[second - 1], "KOZPONT.DEF futtatandó = -x")
        elevated = texts[second:]
        # the elevated instance ran the whole check: the copy and its staged
        # copy were refused, the error counted, the restart handed back
        self.assertIn("Start menű újraépítése.", elevated)
        self.assertIn("BOOTSTRAP NT MÁSOLÁS CEL    = C:\\windows\\system32\\xx0.bak", elevated)
        self.assertIn("Másolási hibák                : 1", elevated)
        self.assertEqual(texts.count("Kilépés Win NT - újraindítás"), 1)
        self.assertEqual(texts[-1], "Kilépés Win NT - újraindítás")
        self.assertFalse(self.m.exists(SYS + "\\NEW.DLL"))
        self.assertFalse(self.m.exists(SYS + "\\xx0.bak"))
        self.assertFalse(self.m.exists("C:\\Program Files\\Common Files\\velkor"))

        # the waiting instance showed the restart window once; nothing
        # started the main program
        self.assertEqual(r.message_boxes, [])
        self.assertEqual(len(r.presses), 1, r.records)
        self.assertEqual(r.code, 100)  # the restart window's button
        self.assertEqual(self.m.started(count=1, timeout=3), [])

    def headers(self):
        return sum(1 for _, t in self.m.log_lines() or [] if t.startswith("Indul:"))


if __name__ == "__main__":
    unittest.main()
