"""What a repair guarantees, shown by the real program under Wine: a kill
in the middle of replacing a large component, a full disk, a missing stored
copy, two sessions repairing one installation at once, a restart window
left open that holds up no other run, one installation started by two
spellings of its folder, a lock name that someone else took first, and a
shortcut after a box that waits until another run lets the lock go. Every
installed file stays the old one or becomes the stored copy; nothing is
torn.

The large components are made here, in the test's own prefix, and the
folders that must be fast or small are tmpfs mounts (the bench runs as
root), unmounted whatever happens."""
import hashlib
import os
import random
import re
import subprocess
import time
import unittest

from winebench import FIXTURES, PROGRAM, WineTestCase, limit, top_windows, wait_for

SYS = "C:\\windows\\system32"
INSTALL = PROGRAM + "\\INSTALL"
TEMP_NAME = re.compile(r"^~ordovan-[0-9A-Fa-f]{8}\.tmp$")
LOG_LINE = re.compile(r"^\d{4}\.\d\d\.\d\d \d\d:\d\d:\d\d - ")
KILLS = 30
LOCK_TRACE = "ORDOVAN: repair lock "


def lock_names(traces):
    """The repair lock names a run traced, in order."""
    # Wine's debug channel doubles each backslash of the string.
    return [t[len(LOCK_TRACE):].replace("\\\\", "\\") for t in traces
            if t.startswith(LOCK_TRACE)]


def debug_strings(host_file):
    """What a program started with a trace file passed to OutputDebugString."""
    out = []
    for line in host_file.read_bytes().decode("utf-8", "replace").splitlines():
        if ":debugstr:OutputDebugStringA " in line:
            out.append(line.split(":OutputDebugStringA ", 1)[1].strip('"').replace("\\n", ""))
    return out


def versioned(version, fill, megabytes):
    """A DLL with this file version and a tail of megabytes of one byte
    value: the version resource still reads, the bytes tell old from new."""
    return (FIXTURES / ("ver_%s.dll" % version)).read_bytes() + bytes([fill]) * (megabytes << 20)


def digest(data):
    return None if data is None else hashlib.sha256(data).hexdigest()


class RepairTestCase(WineTestCase):
    def setUp(self):
        super().setUp()
        if os.geteuid() != 0:
            self.skipTest("needs root to mount a tmpfs into the prefix")

    def mount_tmpfs(self, winpath, size):
        host = self.m.host(winpath)
        host.mkdir(parents=True, exist_ok=True)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%s" % size, "tmpfs", str(host)],
                       check=True)
        # Runs before the prefix is removed (cleanups run last in, first out).
        self.addCleanup(subprocess.run, ["umount", "-l", str(host)], check=False)
        return host

    def temps(self, folder):
        host = self.m.find(folder)
        return sorted(p.name for p in host.iterdir() if TEMP_NAME.match(p.name)) if host else []

    def texts(self):
        return [t for _, t in (self.m.log_lines() or [])]


class KillUnderWine(RepairTestCase):
    def test_killed_while_replacing_a_large_component_leaves_old_or_new_bytes(self):
        folder = "C:\\PROD\\BIG"
        target = folder + "\\BIG.DLL"
        self.mount_tmpfs(folder, "512m")
        old, new = versioned("1_0_0_0", 0xAA, 100), versioned("2_0_0_0", 0x55, 100)
        self.m.lay_product(install_lst=["BIG.DLL,$(AppPath)\\BIG,,,%d,2.0.0.0,A" % len(new)],
                           files={INSTALL + "\\BIG.DLL": new})
        host = self.m.host(target)
        want = {digest(old): "old", digest(new): "new"}

        # A first run settles the marker list; then one uninterrupted
        # replacement measures how long the copy takes.
        host.write_bytes(old)
        self.assertEqual(self.m.run_ordovan("R").code, 1)
        self.assertEqual(digest(host.read_bytes()), digest(new))
        host.write_bytes(old)
        window = self.copy_window(host)

        rnd = random.Random(20261213)
        seen = {"old": 0, "new": 0}
        started = time.time()
        for i in range(KILLS):
            if digest(host.read_bytes()) != digest(old):
                host.write_bytes(old)
            delay = rnd.uniform(0, window)
            # Every tenth kill falls at a moment made, not caught: the copy
            # waits in its read of the stored copy's second half.
            held = self.hold_reads(INSTALL + "\\BIG.DLL", len(new) // 2) if i % 10 == 4 else None
            proc = self.m.start(self.m.program + "\\ORDOVAN.EXE", "R")
            if held:
                self.assertTrue(held.held.wait(limit(120)), "kill %d: the copy never got half way" % i)
                # The copy so far, under a temporary name of ours, beside
                # the untouched old file.
                sizes = [(host.parent / t).stat().st_size for t in self.temps(folder)]
                self.assertIn(held.position, sizes, "kill %d: no copy under way" % i)
                self.assertEqual(digest(host.read_bytes()), digest(old), "kill %d" % i)
                delay = -1
            else:
                self.wait_for_temp(host, proc)
                time.sleep(delay)
            proc.kill()
            proc.wait()
            if held:
                held.close()
            state = want.get(digest(host.read_bytes()), "torn")
            self.assertNotEqual(state, "torn", "kill %d after %.3f s" % (i, delay))
            if held:
                self.assertEqual(state, "old", "kill %d in the middle of the copy" % i)
            seen[state] += 1
            # Every tenth kill, the next run completes the repair and
            # leaves no temporary file (also none of the kills before it).
            if i % 10 == 9:
                self.assertIn(self.m.run_ordovan("R").code, (0, 1))
                self.assertEqual(digest(host.read_bytes()), digest(new), "kill %d" % i)
                self.assertEqual(self.temps(folder), [], "kill %d" % i)
        print("kills: %d in %.0f s, copy window %.3f s, old %d, new %d"
              % (KILLS, time.time() - started, window, seen["old"], seen["new"]))
        # The kills in the middle of the copy left the old file.
        self.assertGreaterEqual(seen["old"], KILLS // 10)

    def wait_for_temp(self, host, proc, timeout=60):
        """Until a temporary file of ours appears beside the target."""
        deadline = time.time() + limit(timeout)
        while time.time() < deadline and proc.poll() is None:
            if any(TEMP_NAME.match(n) for n in os.listdir(host.parent)):
                return
            time.sleep(0.001)

    def copy_window(self, host):
        """Seconds from the temporary file's appearance to the end of the run."""
        proc = self.m.start(self.m.program + "\\ORDOVAN.EXE", "R")
        self.wait_for_temp(host, proc)
        start = time.time()
        proc.wait(limit(120))
        return time.time() - start


class FullDiskUnderWine(RepairTestCase):
    def test_a_full_target_folder_keeps_the_old_file_and_the_next_run_repairs(self):
        folder = "C:\\PROD\\FULL"
        host = self.mount_tmpfs(folder, "4m")
        old, new = versioned("1_0_0_0", 0xAA, 0), versioned("2_0_0_0", 0x55, 2)
        self.m.lay_product(install_lst=["COMP.DLL,$(AppPath)\\FULL,,,%d,2.0.0.0,A" % len(new)],
                           files={INSTALL + "\\COMP.DLL": new})
        (host / "COMP.DLL").write_bytes(old)
        filler = host / "filler.dat"
        filler.write_bytes(b"\0" * ((3 << 20) - len(old)))  # 1 MiB left: too little

        r = self.m.run_ordovan("V", "R")
        text = "Sikertelen másolás (C:\\PROD\\FULL\\COMP.DLL). Nem frissíthető."
        self.assertEqual((host / "COMP.DLL").read_bytes(), old)
        self.assertEqual(r.message_boxes, [("Hiba", text)])
        texts = self.texts()
        self.assertIn("! " + text, texts)
        self.assertNotIn("  SIKERES MASOLAS:COMP.DLL", texts)
        self.assertFalse(any(t.startswith("  Újraindítás kell") for t in texts), texts)
        self.assertEqual(self.temps(folder), [])

        filler.unlink()
        r = self.m.run_ordovan("V", "R")
        self.assertEqual(r.message_boxes, [])
        self.assertEqual((host / "COMP.DLL").read_bytes(), new)
        self.assertEqual(self.texts().count("  SIKERES MASOLAS:COMP.DLL"), 1)
        self.assertEqual(self.temps(folder), [])


class MissingStoredCopyUnderWine(RepairTestCase):
    def test_the_installed_file_stays_in_a_plain_and_in_an_h_run(self):
        old = (FIXTURES / "ver_1_0_0_0.dll").read_bytes()
        same = (FIXTURES / "ver_2_0_0_0.dll").read_bytes()
        self.m.lay_product(install_lst=["OLD.DLL,$(WinSysPath),,,1000,2.0.0.0,A",
                                        "SAME.DLL,$(WinSysPath),,,1000,2.0.0.0,A"],
                           files={SYS + "\\OLD.DLL": old, SYS + "\\SAME.DLL": same})
        for args in (("V", "R"), ("H", "R")):
            r = self.m.run_ordovan(*args)
            self.assertEqual(self.m.read(SYS + "\\OLD.DLL"), old, args)
            self.assertEqual(self.m.read(SYS + "\\SAME.DLL"), same, args)
            self.assertIn(("Hiba", "Nincs ilyen fájl (OLD.DLL). Nem ellenőrizhető."),
                          r.message_boxes)
            self.assertFalse(any("SIKERES MASOLAS" in t for t in self.texts()), args)
        # Only the H run finds the up-to-date file's missing copy "different".
        self.assertEqual(r.message_boxes, [("Hiba", "Nincs ilyen fájl (OLD.DLL). Nem ellenőrizhető."),
                                           ("Hiba", "Nincs ilyen fájl (SAME.DLL). Nem ellenőrizhető.")])


class TwoSessionsUnderWine(RepairTestCase):
    def test_two_instances_started_at_once_repair_once_and_both_start_the_main_program(self):
        names = ["C%02d.DLL" % i for i in range(50)]
        old = (FIXTURES / "ver_1_0_0_0.dll").read_bytes()
        new = (FIXTURES / "ver_2_0_0_0.dll").read_bytes()
        files = {}
        for n in names:
            files[SYS + "\\" + n] = old
            files[INSTALL + "\\" + n] = new
        self.m.lay_product(install_lst=["%s,$(WinSysPath),,,%d,2.0.0.0,A" % (n, len(new))
                                        for n in names], files=files)
        self.m.write(PROGRAM + "\\install\\keep.txt", "")
        self.m.copy_in(self.m.host(PROGRAM + "\\ORDOVAN.EXE"), PROGRAM + "\\ORDOVAN2.EXE")

        # Each under its own name has its own instance mark; both at once.
        procs = [self.m.start(PROGRAM + "\\" + exe) for exe in ("ORDOVAN.EXE", "ORDOVAN2.EXE")]
        codes = [p.wait(limit(300)) for p in procs]
        self.assertEqual(sorted(codes), [0, 1])  # one repaired, one found nothing left

        for n in names:
            self.assertEqual(self.m.read(SYS + "\\" + n), new, n)
        self.assertEqual(len(self.m.started(2)), 2)
        data = self.m.read(PROGRAM + "\\install\\ordlog.DBG")
        lines = data.split(b"\r\n")
        self.assertEqual(lines[-1], b"")
        torn = [l for l in lines[:-1] if not LOG_LINE.match(l.decode("cp1250"))]
        self.assertEqual(torn, [])
        texts = self.texts()
        # Both runs log when they overlap; a second one that only starts
        # after the first has finished finds an unchanged list and checks
        # quietly. Either way: no error, and every copy made once.
        closing = [t for t in texts if t.startswith("Másolási hibák")]
        self.assertIn(len(closing), (1, 2), texts)
        self.assertEqual(set(closing), {"Másolási hibák                : 0"}, texts)
        self.assertEqual([t for t in texts if t.startswith("! ")], [])
        self.assertEqual(sum(t.startswith("  SIKERES MASOLAS:") for t in texts), 50)


def lay_fifty(machine):
    """Fifty outdated DLLs in the system folder, their stored copies newer."""
    names = ["C%02d.DLL" % i for i in range(50)]
    old = (FIXTURES / "ver_1_0_0_0.dll").read_bytes()
    new = (FIXTURES / "ver_2_0_0_0.dll").read_bytes()
    files = {}
    for n in names:
        files[SYS + "\\" + n] = old
        files[machine.program + "\\INSTALL\\" + n] = new
    machine.lay_product(install_lst=["%s,$(WinSysPath),,,%d,2.0.0.0,A" % (n, len(new))
                                     for n in names], files=files)
    return names, new


class TerminalServerUnderWine(RepairTestCase):
    def test_a_restart_window_left_open_holds_up_no_other_run(self):
        old = (FIXTURES / "ver_1_0_0_0.dll").read_bytes()
        new = (FIXTURES / "ver_2_0_0_0.dll").read_bytes()
        self.m.lay_product(install_lst=["BUSY.DLL,$(WinSysPath),,,%d,2.0.0.0,A" % len(new)],
                           files={SYS + "\\BUSY.DLL": old, INSTALL + "\\BUSY.DLL": new})
        # A second session's copy: one session under Wine, so a name of its own
        # keeps the instance marks apart, as the sessions do on a terminal server.
        self.m.copy_in(self.m.host(PROGRAM + "\\ORDOVAN.EXE"), PROGRAM + "\\ORDOVAN2.EXE")
        release = self.hold(SYS + "\\BUSY.DLL")

        # User A's run stages the file in use and ends in the restart window,
        # which A leaves open.
        first = self.m.start(PROGRAM + "\\ORDOVAN.EXE")
        self.addCleanup(lambda: first.poll() is None and (first.kill(), first.wait()))
        self.assertTrue(wait_for(lambda: "Kilépés Win NT - újraindítás" in (self.texts()), 120),
                        "the first run did not reach its restart window")
        self.assertTrue(wait_for(lambda: any(c == "Üzenet" for _, c in top_windows(self.m)), 60))
        # The file is free now: user B's run has something to write.
        release()
        second = self.m.start(PROGRAM + "\\ORDOVAN2.EXE")
        self.addCleanup(lambda: second.poll() is None and (second.kill(), second.wait()))
        try:
            code = second.wait(limit(120))
        except subprocess.TimeoutExpired:
            self.fail("the second run waited behind the first one's restart window")
        self.assertEqual(code, 1)  # it replaced the file and started the main program
        self.assertIsNone(first.poll(), "the first restart window is still open")
        self.assertEqual(self.m.read(SYS + "\\BUSY.DLL"), new)
        self.assertEqual(len(self.m.started(1)), 1)
        self.assertEqual([t for t in self.texts() if t.startswith("! ")], [])


class TwoSpellingsUnderWine(RepairTestCase):
    def test_the_long_and_the_short_path_at_once_repair_once(self):
        self.m.program = "C:\\Ordovan Product Folder\\APP"
        names, new = lay_fifty(self.m)
        self.m.copy_in(self.m.host(self.m.program + "\\ORDOVAN.EXE"),
                       self.m.program + "\\ORDOVAN2.EXE")
        # The short spelling, as Windows makes it (a batch file: no quotes to pass on).
        self.m.write("C:\\short.bat", '@for %%%%I in ("%s") do @echo %%%%~sI> C:\\short.txt\r\n'
                     % self.m.program)
        self.assertEqual(self.m.wine("cmd", "/c", "C:\\short.bat"), 0)
        short = self.m.read("C:\\short.txt").decode("cp1250").strip()
        self.assertNotEqual(short.upper(), self.m.program.upper())
        self.assertTrue(short.upper().endswith("\\APP"), short)

        # One run by each spelling (each under its own file name, so that each
        # passes the instance test), the second started while the first holds
        # the repair lock: the first stands still in its read of a stored copy
        # halfway down the list until the second has come to the lock.
        held = self.hold_reads(self.m.program + "\\INSTALL\\" + names[25], 0)
        traces = [self.m.dir / ("traces%d.txt" % i) for i in range(2)]
        files = [open(t, "w+b") for t in traces]
        procs = [self.m.start(self.m.program + "\\ORDOVAN.EXE", stderr=files[0])]
        self.addCleanup(lambda: procs[0].poll() is None and (procs[0].kill(), procs[0].wait()))
        self.assertTrue(held.held.wait(limit(300)), "the first run never read " + names[25])
        procs.append(self.m.start(short + "\\ORDOVAN2.EXE", stderr=files[1]))
        self.addCleanup(lambda: procs[1].poll() is None and (procs[1].kill(), procs[1].wait()))
        self.assertTrue(wait_for(lambda: lock_names(debug_strings(traces[1])), limit(300)),
                        "the second run never came to the repair lock")
        held.release()
        codes = [p.wait(limit(300)) for p in procs]
        for f in files:
            f.close()
        names_seen = [lock_names(debug_strings(t)) for t in traces]
        self.assertTrue(all(names_seen), names_seen)
        self.assertEqual(names_seen[0][0], names_seen[1][0])  # one installation, one lock
        self.assertEqual(sorted(codes), [0, 1])  # one repaired, one found nothing left

        for n in names:
            self.assertEqual(self.m.read(SYS + "\\" + n), new, n)
        texts = self.texts()
        self.assertEqual([t for t in texts if t.startswith("! ")], [])
        self.assertEqual(set(t for t in texts if t.startswith("Másolási hibák")),
                         {"Másolási hibák                : 0"}, texts)
        self.assertEqual(sum(t.startswith("  SIKERES MASOLAS:") for t in texts), 50)


class SquattedLockUnderWine(RepairTestCase):
    def test_a_lock_name_taken_first_is_waited_for_never_written_past(self):
        old = (FIXTURES / "ver_1_0_0_0.dll").read_bytes()
        new = (FIXTURES / "ver_2_0_0_0.dll").read_bytes()
        self.m.lay_product(install_lst=["COMP.DLL,$(WinSysPath),,,%d,2.0.0.0,A" % len(new)],
                           files={SYS + "\\COMP.DLL": old, INSTALL + "\\COMP.DLL": new})
        r = self.m.run_ordovan("R", traces=True)  # settles the list; the lock's name
        self.assertEqual(r.code, 1)
        name = lock_names(r.traces)
        self.assertEqual(len(name), 1, r.traces)
        # deny: made first with a DACL that refuses everyone (CreateMutex
        # answers access denied); hold: made first and owned.
        for mode in ("deny", "hold"):
            with self.subTest(mode):
                self.m.write(SYS + "\\COMP.DLL", old)
                stop = "C:\\squat-%s.stop" % mode
                squatter = self.m.start(self.m.tools + "\\tool_squat.exe", mode, name[0], stop)
                self.addCleanup(lambda p=squatter: p.poll() is None and (p.kill(), p.wait()))
                self.assertTrue(wait_for(lambda: self.m.exists(stop + ".ready"), 60),
                                "the squatter did not take the name")
                run = self.m.start(PROGRAM + "\\ORDOVAN.EXE", "R")
                self.addCleanup(lambda p=run: p.poll() is None and (p.kill(), p.wait()))
                time.sleep(limit(5))
                self.assertIsNone(run.poll(), "the run did not wait for the lock")
                self.assertEqual(self.m.read(SYS + "\\COMP.DLL"), old)
                self.m.write(stop, "stop")
                self.assertEqual(run.wait(limit(60)), 1)  # the name is free: it repaired
                self.assertEqual(self.m.read(SYS + "\\COMP.DLL"), new)
                squatter.wait(limit(30))


class GroupNameBoxUnderWine(RepairTestCase):
    def test_the_shortcut_after_the_group_name_box_waits_for_another_runs_lock(self):
        # A "." in the group name brings a box before the shortcut; the run
        # lets the lock go while it waits, and another takes it meanwhile.
        programs = self.m.shell_folder("HKLM", "Common Programs", "C:\\AllUsers\\Programs")
        telep = '[IconGroups]\r\nName="Prod v1.0"\r\nIcon1="Term"\r\nTitle1="TERM.EXE"\r\n'
        self.m.lay_product(install_lst=["; no components"], files={INSTALL + "\\TELEP.DEF": telep})
        link = programs + "\\Prod v1.0\\Term.lnk"

        traces = self.m.dir / "traces.txt"
        with open(traces, "w+b") as trace_file:
            run = self.m.start(PROGRAM + "\\ORDOVAN.EXE", "R", stderr=trace_file)
        self.addCleanup(lambda: run.poll() is None and (run.kill(), run.wait()))
        self.assertTrue(wait_for(lambda: any(c == "#32770" for c, _ in top_windows(self.m)), 120),
                        "no box for the group name")
        name = lock_names(debug_strings(traces))
        self.assertEqual(len(name), 1, name)

        stop = "C:\\squat.stop"
        squatter = self.m.start(self.m.tools + "\\tool_squat.exe", "hold", name[0], stop)
        self.addCleanup(lambda: squatter.poll() is None and (squatter.kill(), squatter.wait()))
        self.assertTrue(wait_for(lambda: self.m.exists(stop + ".ready"), 60),
                        "the other did not take the lock")
        # The watcher answers the box.
        watcher = self.m.start(self.m.tools + "\\tool_watch.exe", "C:\\watch.txt", "C:\\watch.stop")
        self.addCleanup(lambda: watcher.poll() is None and (watcher.kill(), watcher.wait()))
        self.assertTrue(wait_for(lambda: not any(c == "#32770" for c, _ in top_windows(self.m)), 60),
                        "the box was not answered")
        time.sleep(limit(3))
        self.assertIsNone(run.poll(), "the run did not wait for the lock")
        self.assertFalse(self.m.exists(link), "the shortcut was made while another held the lock")

        self.m.write(stop, "stop")
        run.wait(limit(120))
        self.assertTrue(self.m.exists(link), "no shortcut once the lock was free")
        self.m.write("C:\\watch.stop", "stop")
        watcher.wait(limit(30))
        squatter.wait(limit(30))


if __name__ == "__main__":
    unittest.main()
