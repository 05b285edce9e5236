"""The Wine half of bench/run: quick-check cost per component, time to the
main program's start, full-check throughput, peak memory, a durable copy
and a cold start of the real ORDOVAN.EXE, each against a floor program of
ours (bench/floor) that does only the unavoidable work.

Everything is timed inside Wine by launch.exe (QueryPerformanceCounter
around CreateProcess and the wait), so the start of the host's wine loader
is not in the figures. Results go to stdout as JSON.

  python3 bench/wine_bench.py <windows build> <floor build> [--runs N] [--only PART] ...
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]

parser = argparse.ArgumentParser()
parser.add_argument("build")
parser.add_argument("floor")
parser.add_argument("--runs", type=int, default=9)
parser.add_argument("--sizes", default="0,500,2000")
parser.add_argument("--start-sizes", default="0,100")
parser.add_argument("--memory-sizes", default="500,5000")
parser.add_argument("--big-mb", type=int, default=1024)
parser.add_argument("--copy-mb", type=int, default=200)
parser.add_argument("--copy-files", type=int, default=200)
parser.add_argument("--copy-kb", type=int, default=64)
parser.add_argument("--cold-quick", type=int, default=500)
parser.add_argument("--cold-start", type=int, default=100)
parser.add_argument("--only", choices=["quick", "start", "full", "memory", "copy", "cold"],
                    help="one part alone")
args = parser.parse_args()

os.environ["ORDOVAN_WINDOWS_BUILD"] = str(Path(args.build).resolve())
sys.path.insert(0, str(ROOT / "tests" / "wine"))
import winebench as wb  # noqa: E402

FLOOR = Path(args.floor).resolve()
VERSIONED = wb.FIXTURES / "ver_2_0_0_0.dll"
TOOLS = "C:\\tools"
STAMP = TOOLS + "\\main-started.txt"


def log(*a):
    print(*a, file=sys.stderr, flush=True)


class Bench:
    def __init__(self, x):
        self.m = wb.WineMachine(x)
        for f in ("launch.exe", "floor_quick.exe", "floor_compare.exe", "floor_copy.exe", "noop.exe"):
            shutil.copy2(FLOOR / f, self.m.host(TOOLS + "\\" + f))
        # With the stamp asked for, noop.exe records when it started.
        self.stamp_env = dict(self.m.env, ORDOVAN_BENCH_STAMP=STAMP)

    def close(self):
        self.m.close()

    def launch(self, *cmd, timeout=900):
        """(ms, peak KiB, exit status) of one run, measured by launch.exe."""
        return self.launch_timed(*cmd, timeout=timeout)[:3]

    def launch_timed(self, *cmd, timeout=900, stamp=False):
        """(ms, peak KiB, exit status, ms to the main program's start or -1)."""
        with tempfile.TemporaryFile() as out:
            subprocess.run([wb.WINE, TOOLS + "\\launch.exe", *cmd],
                           env=self.stamp_env if stamp else self.m.env, stdout=out,
                           stderr=subprocess.DEVNULL, timeout=timeout, check=True)
            out.seek(0)
            text = out.read().decode("ascii", "replace").split()
        return float(text[0]), int(text[1]), int(text[2]), float(text[3])

    def lay(self, base, lines, files):
        """A product below C:\\<base>: APP with ORDOVAN.EXE, KOZPONT.DEF, the
        no-op main program NOOP.EXE and INSTALL\\INSTALL.LST; files are
        (C: path, host file) pairs, laid as hard links where possible."""
        m = self.m
        app = f"C:\\{base}\\APP"
        m.copy_in(wb.EXE, app + "\\ORDOVAN.EXE")
        m.copy_in(FLOOR / "noop.exe", app + "\\NOOP.EXE")
        fields = {10: "Bench " + base, 12: "NOOP", 20: base, 21: "KOZOS", 22: "-x"}
        m.write(app + "\\KOZPONT.DEF", wb.central_text(fields))
        m.write(app + "\\INSTALL\\KOZPONT.DEF", wb.central_text(fields))
        m.write(app + "\\INSTALL\\zorv.ver", "1.0.0\r\n")
        m.write(app + "\\INSTALL\\INSTALL.LST", "".join(l + "\r\n" for l in lines))
        for winpath, host in files:
            target = m.host(winpath)
            target.parent.mkdir(parents=True, exist_ok=True)
            try:
                os.link(host, target)
            except OSError:
                shutil.copy2(host, target)
        return app

    def versioned_product(self, n, prefix="B", copies=False):
        """copies: every file a copy of its own (the cold start reads each
        from the disk) instead of links to one."""
        base = f"{prefix}{n}"
        shared = f"C:\\{base}\\KOZOS"
        store = f"C:\\{base}\\APP\\INSTALL"
        size = VERSIONED.stat().st_size
        # Links to one private copy: a write through a link must never
        # reach the build's fixture.
        source = self.m.prefix / "versioned.dll"
        if not source.exists():
            shutil.copy2(VERSIONED, source)
        lines, files = [], []
        for i in range(n):
            name = f"C{i:05d}.DLL"
            lines.append(f"{name},$(Shared)\\,,,{size},2.0.0.0,A,C{i:05d}.DL_")
            files.append((f"{shared}\\{name}", source))
            files.append((f"{store}\\C{i:05d}.DL_", source))
        app = self.lay(base, lines, [] if copies else files)
        for winpath, host in files if copies else []:
            target = self.m.host(winpath)
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(host, target)
        return app, shared, store

    def drop_from_cache(self, *roots):
        """Every file below the given host paths (files or folders) out of
        the page cache: written back first, then dropped (a dirty page
        would stay)."""
        for root in roots:
            paths = [root] if root.is_file() else [p for p in root.rglob("*") if p.is_file()]
            for p in paths:
                fd = os.open(p, os.O_RDONLY)
                try:
                    os.fsync(fd)
                    os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
                finally:
                    os.close(fd)

    def marker(self, base):
        return self.m.host(f"C:\\Program Files\\Common Files\\velkor\\{base}.lst")


def median(xs):
    return statistics.median(xs)


def quick_check(bench, sizes, runs):
    out = {}
    for n in sizes:
        log(f"quick check: laying {n} components")
        app, shared, store = bench.versioned_product(n)
        ordovan = [app + "\\ORDOVAN.EXE"]
        floor = [TOOLS + "\\floor_quick.exe", app + "\\INSTALL\\INSTALL.LST", shared, store,
                 app + "\\NOOP.EXE"]
        first = bench.launch(*ordovan)  # the full check of a first run; untimed
        assert bench.marker(f"B{n}").exists(), "the first run left no marker list"
        o, f, fx = [], [], []
        for _ in range(runs):
            ms, _, code = bench.launch(*ordovan)
            assert code == 0, f"ORDOVAN.EXE ended with {code}"
            o.append(ms)
            ms, _, code = bench.launch(*floor)
            assert code == 0, f"the floor found {code}"
            f.append(ms)
            # The floor plus the steps Ordovan adds per line (floor_quick.c).
            ms, _, code = bench.launch(*floor, "3")
            fx.append(ms)
        out[n] = {"ordovan_ms": o, "floor_ms": f, "floor_extras_ms": fx, "first_run_ms": first[0]}
        log(f"  N={n}: Ordovan {median(o):.0f} ms, floor {median(f):.0f} ms, "
            f"floor with Ordovan's extra steps {median(fx):.0f} ms")
    return out


def time_to_main(bench, sizes, runs):
    """Time from launch.exe's CreateProcess to the main program's first
    instruction, for a quick check without switches (which shows the splash),
    against the floor built up step by step: the main program started
    directly, the floor's list work, plus the splash window with its label,
    plus the picture in it (the floor with the splash); beside them, the
    floor with the splash made on a thread of its own, as Ordovan's is, the
    floor with the splash after a thread that does nothing, and the floor
    whose first thread keeps the splash while a thread made after it does
    the list's work and starts the main program."""
    out = {}
    for n in sizes:
        log(f"time to main: laying {n} components")
        app, shared, store = bench.versioned_product(n, "S")
        floor = [TOOLS + "\\floor_quick.exe", app + "\\INSTALL\\INSTALL.LST", shared, store,
                 app + "\\NOOP.EXE"]
        kinds = {
            "process": [app + "\\NOOP.EXE"],
            "floor": floor + ["0"],
            "floor_window": floor + ["4"],
            "floor_splash": floor + ["12"],
            "floor_thread": floor + ["28"],
            "floor_idle_thread": floor + ["44"],
            "floor_inverted": floor + ["76"],
            "ordovan": [app + "\\ORDOVAN.EXE"],
        }
        bench.launch(*kinds["ordovan"])  # first run: full check, untimed
        assert bench.marker(f"S{n}").exists(), "the first run left no marker list"
        to_main = {k: [] for k in kinds}
        total = {k: [] for k in kinds}
        for _ in range(runs):
            for kind, cmd in kinds.items():
                ms, _, code, started = bench.launch_timed(*cmd, stamp=True)
                assert code == 0, f"{kind} ended with {code}"
                assert started >= 0, f"{kind}: the main program never started"
                to_main[kind].append(started)
                total[kind].append(ms)
        out[n] = {"to_main_ms": to_main, "total_ms": total}
        log(f"  N={n}: " + ", ".join(f"{k} {median(v):.0f}" for k, v in to_main.items()))
    return out


def full_check(bench, big_mb, runs):
    log(f"full check: laying a {big_mb} MB component")
    chunk = os.urandom(1 << 20)
    m = bench.m
    app = bench.lay("BIG", ["BIG.DAT,$(Shared)\\,,,%d,,A" % (big_mb << 20)], [])
    # Two separate files (no shared page cache), sparse so that a gigabyte
    # costs no disk: random bytes in the first and last MiB, a hole between.
    # Reading a hole still fills and copies page-cache pages like data, and
    # memcmp does not care what the bytes are.
    for p in ("C:\\BIG\\KOZOS\\BIG.DAT", app + "\\INSTALL\\BIG.DAT"):
        host = m.host(p)
        host.parent.mkdir(parents=True, exist_ok=True)
        with open(host, "wb") as f:
            f.write(chunk)
            f.seek((big_mb - 1) << 20)
            f.write(chunk)
    tiny = bench.lay("TINY", ["TINY.DAT,$(Shared)\\,,,4096,,A"], [])
    m.write("C:\\TINY\\KOZOS\\TINY.DAT", b"t" * 4096)
    m.write(tiny + "\\INSTALL\\TINY.DAT", b"t" * 4096)
    # 1 MB: the progress bar passes every percent as with the big file, so this
    # run minus the 4 KB one is the per-run cost of the bar's redraws.
    one = bench.lay("ONE", ["ONE.DAT,$(Shared)\\,,,1048576,,A"], [])
    m.write("C:\\ONE\\KOZOS\\ONE.DAT", chunk)
    m.write(one + "\\INSTALL\\ONE.DAT", chunk)

    def h_run(base, where):
        # No marker list: the run counts as changed, so it ends by starting
        # the main program instead of the message of an unchanged one.
        marker = bench.marker(base)
        if marker.exists():
            marker.unlink()
        ms, _, code = bench.launch(where + "\\ORDOVAN.EXE", "H")
        assert code == 0, f"H run ended with {code}"
        return ms

    h_run("BIG", app)  # warms the page cache with both files
    o_big, o_tiny, o_one, f_big, f_tiny = [], [], [], [], []
    for _ in range(runs):
        o_big.append(h_run("BIG", app))
        o_tiny.append(h_run("TINY", tiny))
        o_one.append(h_run("ONE", one))
        ms, _, code = bench.launch(TOOLS + "\\floor_compare.exe", "C:\\BIG\\KOZOS\\BIG.DAT",
                                   app + "\\INSTALL\\BIG.DAT")
        assert code == 0, f"floor compare {code}"
        f_big.append(ms)
        ms, _, code = bench.launch(TOOLS + "\\floor_compare.exe", "C:\\TINY\\KOZOS\\TINY.DAT",
                                   tiny + "\\INSTALL\\TINY.DAT")
        f_tiny.append(ms)
    log(f"  Ordovan {median(o_big):.0f} - {median(o_tiny):.0f} ms, "
        f"floor {median(f_big):.0f} - {median(f_tiny):.0f} ms")
    for p in ("C:\\BIG\\KOZOS\\BIG.DAT", app + "\\INSTALL\\BIG.DAT"):
        m.host(p).unlink()
    return {"mb": big_mb, "ordovan_big_ms": o_big, "ordovan_tiny_ms": o_tiny, "ordovan_1mb_ms": o_one,
            "floor_big_ms": f_big, "floor_tiny_ms": f_tiny}


def memory(bench, sizes, runs):
    out = {}
    for n in sizes:
        log(f"memory: laying {n} components")
        app, _, _ = bench.versioned_product(n, "M")
        bench.launch(app + "\\ORDOVAN.EXE")  # first run: full check
        peaks = [bench.launch(app + "\\ORDOVAN.EXE")[1] for _ in range(max(3, runs // 2))]
        # What the check list holds: " " & name per entry, as ANSI text.
        entry_bytes = sum(len(f" C{i:05d}.DLL") + 1 for i in range(n))
        assert bench.marker(f"M{n}").exists(), "the first run left no marker list"
        out[n] = {"peak_kib": peaks, "entry_bytes": entry_bytes}
        log(f"  N={n}: peak {median(peaks)} KiB")
    return out


def durable_copy(bench, big_mb, count, small_kb, runs):
    """A repair of one large component and of many small ones (unversioned
    files whose length differs from the stored copy's: each is replaced
    through a temporary copy, flushed, renamed over it), against
    floor_copy.exe: per file CopyFileA to a temporary name, FlushFileBuffers,
    MoveFileExA over the target. Before each run the installed files are
    cut to one byte again. Copy time = a run that repairs minus a run that
    finds everything current (Ordovan) or copies nothing (the floor, 0)."""
    m = bench.m
    out = {}
    for label, n, size in (("big", 1, big_mb << 20), ("small", count, small_kb << 10)):
        base = f"DC{label.upper()}"
        log(f"durable copy: laying {n} x {size >> 10} KiB")
        names = [f"D{i:04d}.DAT" for i in range(n)]
        app = bench.lay(base, [f"{name},$(Shared)\\,,,{size},,A" for name in names], [])
        shared, store = f"C:\\{base}\\KOZOS", app + "\\INSTALL"
        chunk = os.urandom(1 << 20)
        for name in names:
            host = m.host(f"{store}\\{name}")
            host.parent.mkdir(parents=True, exist_ok=True)
            with open(host, "wb") as f:
                left = size
                while left:
                    f.write(chunk[:min(left, len(chunk))])
                    left -= min(left, len(chunk))
        installed = [m.host(f"{shared}\\{name}") for name in names]

        def spoil():
            for p in installed:
                p.parent.mkdir(parents=True, exist_ok=True)
                p.write_bytes(b"x")
            os.sync()

        def repaired():
            return all(p.stat().st_size == size for p in installed)

        ordovan = [app + "\\ORDOVAN.EXE"]
        floor = [TOOLS + "\\floor_copy.exe", store + "\\INSTALL.LST", shared, store,
                 app + "\\NOOP.EXE"]
        spoil()
        bench.launch(*ordovan)  # the first run: a full check, untimed
        assert bench.marker(base).exists(), "the first run left no marker list"
        assert repaired(), "the first run repaired nothing"
        o, o_idle, f, f_idle, g, g_idle = [], [], [], [], [], []
        for _ in range(runs):
            spoil()
            ms, _, code = bench.launch(*ordovan)
            assert code == 0 and repaired(), f"ORDOVAN.EXE ended with {code}"
            o.append(ms)
            ms, _, code = bench.launch(*ordovan)
            o_idle.append(ms)
            spoil()
            ms, _, code = bench.launch(*floor)
            assert code == 0 and repaired(), f"the floor ended with {code}"
            f.append(ms)
            ms, _, code = bench.launch(*floor, "0")
            f_idle.append(ms)
        # The floor that looks at each line first, as the check does, in a
        # loop of its own: in the same loop its runs made the next repair
        # by Ordovan slower (about 200 ms, also of the one large file).
        for _ in range(runs):
            spoil()
            ms, _, code = bench.launch(*floor, "2")
            assert code == 0 and repaired(), f"the floor with looks ended with {code}"
            g.append(ms)
            ms, _, code = bench.launch(*floor, "3")
            g_idle.append(ms)
        out[label] = {"files": n, "bytes": size, "ordovan_ms": o, "ordovan_idle_ms": o_idle,
                      "floor_ms": f, "floor_idle_ms": f_idle,
                      "looking_floor_ms": g, "looking_floor_idle_ms": g_idle}
        log(f"  {label}: Ordovan {median(o):.0f} - {median(o_idle):.0f} ms, "
            f"floor {median(f):.0f} - {median(f_idle):.0f} ms, "
            f"floor with looks {median(g):.0f} - {median(g_idle):.0f} ms")
        for p in installed + [m.host(f"{store}\\{name}") for name in names]:
            p.unlink()
    return out


def cold_start(bench, quick_n, start_n, runs):
    """The quick check (REQ: no splash) of quick_n components and the time
    to the main program (with the splash) of start_n, each run after every
    file of the product (the programs, KOZPONT.DEF, the list, the installed
    components, the stored copies, the marker list) and the floor's program
    were dropped from the page cache."""
    m = bench.m
    out = {}
    for part, n, ordovan_args, floor_extras in (("quick", quick_n, ["REQ"], "0"),
                                                 ("start", start_n, [], "12")):
        log(f"cold start ({part}): laying {n} components, each file a copy of its own")
        app, shared, store = bench.versioned_product(n, "K" + part[0].upper(), copies=True)
        base = f"K{part[0].upper()}{n}"
        ordovan = [app + "\\ORDOVAN.EXE", *ordovan_args]
        floor = [TOOLS + "\\floor_quick.exe", store + "\\INSTALL.LST", shared, store,
                 app + "\\NOOP.EXE", floor_extras]
        bench.launch(*ordovan)  # first run: full check, untimed
        assert bench.marker(base).exists(), "the first run left no marker list"
        product = [m.host(f"C:\\{base}"), bench.marker(base)]
        result = {k: {"total_ms": [], "to_main_ms": []}
                  for k in ("ordovan", "floor", "ordovan_warm", "floor_warm")}
        for _ in range(runs):
            for kind, cmd in (("ordovan", ordovan), ("floor", floor)):
                bench.drop_from_cache(*product, m.host(TOOLS + "\\floor_quick.exe"))
                ms, _, code, started = bench.launch_timed(*cmd, stamp=True)
                assert code == 0 and started >= 0, f"{kind} cold: {code}, {started}"
                result[kind]["total_ms"].append(ms)
                result[kind]["to_main_ms"].append(started)
                ms, _, code, started = bench.launch_timed(*cmd, stamp=True)
                result[kind + "_warm"]["total_ms"].append(ms)
                result[kind + "_warm"]["to_main_ms"].append(started)
        out[part] = {"components": n, **result}
        log(f"  {part} N={n}: " + ", ".join(
            f"{k} {median(v['total_ms']):.0f} ({median(v['to_main_ms']):.0f} to main)"
            for k, v in result.items()))
    return out


def main():
    x = wb.XServer()
    bench = None
    try:
        wb.ensure_template(x.display)
        bench = Bench(x)
        sizes = [int(s) for s in args.sizes.split(",") if s]
        parts = {
            "quick": lambda: quick_check(bench, sizes, args.runs),
            "start": lambda: time_to_main(bench, [int(s) for s in args.start_sizes.split(",") if s],
                                          args.runs),
            "full": lambda: full_check(bench, args.big_mb, args.runs),
            "memory": lambda: memory(bench, [int(s) for s in args.memory_sizes.split(",") if s],
                                     args.runs),
            "copy": lambda: durable_copy(bench, args.copy_mb, args.copy_files, args.copy_kb,
                                         args.runs),
            "cold": lambda: cold_start(bench, args.cold_quick, args.cold_start, args.runs),
        }
        result = {name: part() for name, part in parts.items() if args.only in (None, name)}
        print(json.dumps(result))
    finally:
        if bench:
            bench.close()
        x.stop()


if __name__ == "__main__":
    main()
