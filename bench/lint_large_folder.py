#!/usr/bin/env python3
"""ordovan-lint on a large program folder: 2,000 stored copies of 1.5 GB in
all (sparse files: a small PE image with a version resource, then a hole up
to the file's length), each named by INSTALL.LST, plus 200 files the list
does not name. Runs the lint, and the lint with a dry run (--machine),
under /usr/bin/time -v and prints wall time and peak resident set size.

usage: bench/lint_large_folder.py [--lint build/native/ordovan-lint]
       [--files 2000] [--gb 1.5] [--runs 3]
"""
import argparse
import re
import statistics
import struct
import subprocess
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]


def version_block(a, b, c, d):
    key = "VS_VERSION_INFO\0".encode("utf-16-le")
    head = struct.pack("<HHH", 0, 52, 0) + key
    head += b"\0" * (-len(head) % 4)
    ms, ls = (a << 16) | b, (c << 16) | d
    fixed = struct.pack("<13I", 0xFEEF04BD, 0x10000, ms, ls, ms, ls, 0, 0, 0, 0, 0, 0, 0)
    block = bytearray(head + fixed)
    struct.pack_into("<H", block, 0, len(block))
    return bytes(block)


def versioned_pe(a, b, c, d):
    """MZ, PE32 headers, one .rsrc section at 0x200 with RT_VERSION/1/0x409."""
    block = version_block(a, b, c, d)
    rsrc = bytearray(88)
    struct.pack_into("<HH", rsrc, 12, 0, 1)
    struct.pack_into("<II", rsrc, 16, 16, 0x80000000 | 24)
    struct.pack_into("<HH", rsrc, 36, 0, 1)
    struct.pack_into("<II", rsrc, 40, 1, 0x80000000 | 48)
    struct.pack_into("<HH", rsrc, 60, 0, 1)
    struct.pack_into("<II", rsrc, 64, 0x409, 72)
    struct.pack_into("<II", rsrc, 72, 0x1000 + 88, len(block))
    rsrc += block
    pe = bytearray(0x200)
    pe[0:2] = b"MZ"
    struct.pack_into("<I", pe, 0x3C, 0x40)
    pe[0x40:0x44] = b"PE\0\0"
    struct.pack_into("<HH", pe, 0x44, 0x14C, 1)
    struct.pack_into("<H", pe, 0x54, 0xE0)
    opt = 0x58
    struct.pack_into("<H", pe, opt, 0x10B)
    struct.pack_into("<I", pe, opt + 60, 0x200)
    struct.pack_into("<I", pe, opt + 92, 16)
    struct.pack_into("<II", pe, opt + 96 + 16, 0x1000, len(rsrc))
    sec = opt + 0xE0
    pe[sec:sec + 5] = b".rsrc"
    struct.pack_into("<IIII", pe, sec + 8, len(rsrc), 0x1000, len(rsrc), 0x200)
    return bytes(pe + rsrc)


def lay(app, files, total):
    inst = app / "INSTALL"
    inst.mkdir(parents=True)
    central = ";;;;;;;;;Bench;;TERM;;;;;;;;BENCHAPP;SHARED;/x\r\n"
    (app / "KOZPONT.DEF").write_text(central)
    (inst / "KOZPONT.DEF").write_text(central)
    (app / "TERM.EXE").write_bytes(b"MZ")
    each = total // files
    lines = []
    for i in range(files):
        name = "C%04d.DLL" % i
        p = inst / name.lower()
        with open(p, "wb") as f:
            f.write(versioned_pe(1, 0, i, 0))
            f.truncate(each)
        lines.append("%s,$(WinSysPath),,,%d,1.0.%d.0,A,%s" % (name, each, i, name.lower()))
    for i in range(files // 10):  # not in the list: never opened
        with open(inst / ("extra%04d.bin" % i), "wb") as f:
            f.truncate(each)
    (inst / "INSTALL.LST").write_text("\r\n".join(lines) + "\r\n")
    (inst / "TELEP.DEF").write_text('[IconGroups]\r\nName="B"\r\nIcon1="T"\r\nTitle1="TERM.EXE"\r\n')
    (app.parent / "machine.txt").write_text("os = 6\n")


def measure(cmd):
    r = subprocess.run(["/usr/bin/time", "-v"] + cmd, capture_output=True, text=True)
    wall = re.search(r"Elapsed \(wall clock\) time.*: (?:(\d+):)?(\d+):([\d.]+)", r.stderr)
    rss = re.search(r"Maximum resident set size \(kbytes\): (\d+)", r.stderr)
    h, m, s = wall.groups()
    seconds = int(h or 0) * 3600 + int(m) * 60 + float(s)
    return r.returncode, seconds, int(rss.group(1)) / 1024, r.stdout


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--lint", default=str(ROOT / "build" / "native" / "ordovan-lint"))
    ap.add_argument("--files", type=int, default=2000)
    ap.add_argument("--gb", type=float, default=1.5)
    ap.add_argument("--runs", type=int, default=3)
    a = ap.parse_args()
    with tempfile.TemporaryDirectory(prefix="ordovan-lint-bench-") as tmp:
        app = Path(tmp) / "APP"
        lay(app, a.files, int(a.gb * (1 << 30)))
        print("folder: %d listed stored copies, %.2f GB (sparse), %d unlisted files"
              % (a.files, a.gb, a.files // 10))
        for label, extra in (("lint", []), ("lint + dry run", ["--machine", str(Path(tmp) / "machine.txt")])):
            times, peaks = [], []
            for _ in range(a.runs):
                code, secs, mb, out = measure([a.lint, "--no-color"] + extra + [str(app)])
                if code != 0:
                    raise SystemExit("%s ended with %d:\n%s" % (label, code, out[-2000:]))
                times.append(secs)
                peaks.append(mb)
            print("%-15s wall %.2f s (median of %d), peak RSS %.1f MB (max)"
                  % (label, statistics.median(times), a.runs, max(peaks)))


if __name__ == "__main__":
    main()
