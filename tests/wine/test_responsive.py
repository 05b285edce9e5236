"""The program's windows keep answering while the run works, under Wine.

Windows marks a window that has taken no message for 5 seconds "Not
responding", ghosts it and offers the user to end the program, which in the
middle of a repair does the most harm. Here another process pings the
window (WM_NULL through SendMessageTimeout, every 20 ms) and asks
IsHungAppWindow from its first moment to its last, and reports the longest
wait for an answer, while the program does long work: the byte check of a
few large components and a quick check of 2,000 components (each held in
one read for longer than Windows waits, so the run stands still that long
on any machine). An idle window of
another program, pinged alongside, shows what the machine itself adds to
a wait (a loaded machine adds hundreds of milliseconds now and then).
"""
import json
import os
import random
import subprocess
import sys
import time
import unittest

from winebench import LOG, PROGRAM, WINE, WineTestCase, limit, wait_for

INSTALL = PROGRAM + "\\INSTALL"
SHARED = "C:\\PROD\\KOZOS"
SMALL = 2000
BIG = 3
BIG_SIZE = 512 * 1024 * 1024
# Windows calls a window "Not responding" after 5 seconds without a message.
# A window that processes its messages answers within milliseconds on a
# quiet machine; one that waits for the run answers after the whole compare.
# The figures (longest wait, waits over 100 ms, the idle window's) are
# printed; timing goals belong to the bench, and the bound asserted here is
# Windows' own.
HUNG_MS = 5000


class WindowsAnswerDuringTheRun(WineTestCase):
    def lay_many(self):
        """An installed product of 2,000 small components and three large ones,
        every installed file the same as its stored copy, with its marker list:
        the next run is a run of an unchanged installation."""
        lines, files = [], {}
        for i in range(SMALL):
            name = f"K{i:04d}.DAT"
            lines.append(f"{name},$(Shared),,,10,,A")
            data = f"component {i}\r\n".encode()
            files[INSTALL + "\\" + name] = data
            files[SHARED + "\\" + name] = data
        self.m.lay_product(install_lst=[f"NAGY{i}.DAT,$(Shared),,,10,,A" for i in range(BIG)] + lines,
                           files=files)
        rng = random.Random(7)
        for i in range(BIG):
            # Sparse, as the bench lays its large files: only the first and the
            # last MiB take room on the disk; the byte check reads every byte.
            head, tail = rng.randbytes(1 << 20), rng.randbytes(1 << 20)
            for folder in (INSTALL, SHARED):
                path = self.m.host(f"{folder}\\NAGY{i}.DAT")
                path.parent.mkdir(parents=True, exist_ok=True)
                with open(path, "wb") as f:
                    f.write(head)
                    f.seek(BIG_SIZE - len(tail))
                    f.write(tail)
        first = self.m.run_ordovan("R", timeout=600)  # settles the marker list
        self.assertEqual(first.code, 0)
        self.m.find(LOG).unlink()  # the first run's log

    def ping(self, cls, name):
        """Starts pinging the window of that class as soon as it exists;
        returns a function that gives the pinger's figures once the window
        is gone."""
        out = f"C:\\ping_{name}.json"
        control = self.m.start(self.m.tools + "\\tool_dumpwin.exe", "idle", "900")
        self.addCleanup(lambda: control.poll() is None and control.kill())
        pinger = self.m.start(self.m.tools + "\\tool_dumpwin.exe", "ping", cls, out, "300")
        self.addCleanup(lambda: pinger.poll() is None and pinger.kill())

        def figures():
            pinger.wait(limit(120))
            data = self.m.read(out)
            self.assertIsNotNone(data, f"the window {cls} was never seen")
            result = json.loads(data.decode())
            print(f"\n{cls}: {result}", file=sys.stderr)
            return result
        return figures

    def assert_answered(self, f):
        self.assertGreater(f["pings"], 50, f)  # pinged throughout a long run
        self.assertEqual(f["hung"], 0, f)
        # Every ping is answered while the window stands, the last too: the
        # window thread is idle when the process ends, and the end takes
        # the windows down at once, so none stands unanswered meanwhile.
        # The ping that meets a window's end counts in the longest wait and
        # is printed as end_ms.
        self.assertEqual(f["failed"], 0, f)
        self.assertLess(f["max_ms"], HUNG_MS, f)

    def test_check_window_answers_during_a_full_check_and_ignores_closing(self):
        self.lay_many()
        figures = self.ping("ORDOVAN_frmVerzio", "check")
        # The byte check stands still in a read for longer than Windows
        # waits before it calls a window hung, whatever the machine's speed.
        held = self.hold_reads(f"{INSTALL}\\NAGY1.DAT", BIG_SIZE // 2)

        def close_midway(proc):
            # Alt+F4, WM_CLOSE and the taskbar's "Close window" while the
            # pass runs: the check window takes none of them.
            self.assertTrue(wait_for(lambda: self.m.exists(LOG), 120))
            for _ in range(3):
                subprocess.run([WINE, self.m.tools + "\\tool_dumpwin.exe", "close",
                                "ORDOVAN_frmVerzio"], env=self.m.env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=120)
            self.assertTrue(held.held.wait(limit(600)), "the byte check never reached NAGY1.DAT's half")
            time.sleep(HUNG_MS / 1000 + 1)
            held.release()

        r = self.m.run_ordovan("H", timeout=900, while_running=close_midway)
        self.assert_answered(figures())
        # The run ended as without the close requests: every component
        # compared, the closing block, the message of a run without error.
        self.assertEqual(r.code, 0)
        self.assertEqual(r.message_boxes, [("ORDOVAN", "A komponensek ellenőrzése hibátlanul lezajlott.")])
        texts = [t for _, t in self.m.log_lines()]
        self.assertTrue(any(t.startswith("Vége:") for t in texts))
        self.assertEqual(self.m.started(), [])

    def test_splash_answers_during_a_quick_check(self):
        self.lay_many()
        figures = self.ping("ORDOVAN_frmStart", "splash")
        # The run stands still in its first read of the list for longer than
        # Windows waits before it calls a window hung, however fast the
        # machine checks an unchanged installation.
        held = self.hold_reads(f"{INSTALL}\\INSTALL.LST", 0)

        def stand_still(proc):
            self.assertTrue(held.held.wait(limit(600)), "the run never read INSTALL.LST")
            time.sleep(HUNG_MS / 1000 + 1)
            held.release()

        r = self.m.run_ordovan(timeout=600, while_running=stand_still)
        self.assert_answered(figures())
        self.assertEqual(r.code, 0)
        self.assertEqual(r.message_boxes, [])
        self.assertEqual(len(self.m.started(1)), 1)


if __name__ == "__main__":
    unittest.main()
