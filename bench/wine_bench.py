"""The Wine half of bench/run: quick-check cost per component, time to the
main program's start, full-check throughput and peak memory of the real
ORDOVAN.EXE, each against a floor program of ours (bench/floor) that does
only the unavoidable work.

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
parser.add_argument("--only", choices=["quick", "start", "full", "memory"], help="one part alone")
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
        for f in ("launch.exe", "floor_quick.exe", "floor_compare.exe", "noop.exe", "splash.jpg"):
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

    def versioned_product(self, n, prefix="B"):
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
        app = self.lay(base, lines, files)
        return app, shared, store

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
    plus the picture in it (the floor with the splash)."""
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
        }
        result = {name: part() for name, part in parts.items() if args.only in (None, name)}
        print(json.dumps(result))
    finally:
        if bench:
            bench.close()
        x.stop()


if __name__ == "__main__":
    main()
