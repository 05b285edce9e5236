"""Prints bench/run's table from the Wine figures and the micro-benchmarks;
with --record, also writes it into bench/README.md between its markers.

  python3 bench/table.py <wine.json> <micro.json or -> [--record]

Parts missing from wine.json (bench/run --only) are left out.
"""
import datetime
import json
import os
import re
import statistics
import subprocess
import sys
from pathlib import Path

README = Path(__file__).resolve().parent / "README.md"
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "wine"))
import winearch  # noqa: E402
wine = json.loads(Path(sys.argv[1]).read_text())
micro = json.loads(Path(sys.argv[2]).read_text()) if sys.argv[2] != "-" else None
record = "--record" in sys.argv[3:]

med = statistics.median


def machine_line():
    cpu = "?"
    for line in Path("/proc/cpuinfo").read_text().splitlines():
        if line.startswith("model name"):
            cpu = line.split(":", 1)[1].strip()
            break
    wine_version = subprocess.run([winearch.loader(), "--version"], capture_output=True,
                                  text=True).stdout.strip()
    return f"nproc {os.cpu_count()}, {cpu}, {wine_version}, {winearch.banner()}"


def verdict(ok):
    return "met" if ok else "MISSED"


out = []
out.append(f"Measured {datetime.date.today().isoformat()} on: {machine_line()}")
out.append("")

if "quick" in wine:
    q = wine["quick"]
    sizes = sorted(int(n) for n in q)
    lo, hi = str(sizes[0]), str(sizes[-1])
    out.append("### 1. Quick check under Wine (median ms of %d runs, alternating)" % len(q[lo]["ordovan_ms"]))
    out.append("")
    out.append("| components | Ordovan | floor | floor + Ordovan's extra steps | first run (full check) |")
    out.append("|---:|---:|---:|---:|---:|")
    for n in sizes:
        r = q[str(n)]
        out.append(f"| {n} | {med(r['ordovan_ms']):.0f} | {med(r['floor_ms']):.0f} | "
                   f"{med(r['floor_extras_ms']):.0f} | {r['first_run_ms']:.0f} |")
    span = sizes[-1] - sizes[0]
    o_slope = (med(q[hi]["ordovan_ms"]) - med(q[lo]["ordovan_ms"])) / span * 1000
    f_slope = (med(q[hi]["floor_ms"]) - med(q[lo]["floor_ms"])) / span * 1000
    ratio = o_slope / f_slope if f_slope > 0 else float("inf")
    out.append("")
    x_slope = (med(q[hi]["floor_extras_ms"]) - med(q[lo]["floor_extras_ms"])) / span * 1000
    out.append(f"Slope (T({sizes[-1]}) - T({sizes[0]})) / {span}: Ordovan {o_slope:.0f} µs per component, "
               f"floor {f_slope:.0f} µs; ratio {ratio:.2f} (goal ≤ 1.3: {verdict(ratio <= 1.3)}). "
               f"The floor with Ordovan's extra steps per line (folder preparation: create, "
               f"make current, back; the installed file's length): {x_slope:.0f} µs, "
               f"ratio {x_slope / f_slope:.2f} to the floor.")
    out.append("")

if "start" in wine:
    st = wine["start"]
    out.append("### 2. Time to the main program's start, quick check without switches "
               "(median ms of %d runs, alternating)" % len(next(iter(st.values()))["to_main_ms"]["ordovan"]))
    out.append("")
    out.append("From launch.exe's CreateProcess to the first instruction of the main program (noop.exe, "
               "which records it); the floor is built up step by step, each row adding one thing.")
    out.append("")
    ns = sorted(int(n) for n in st)
    out.append("| | " + " | ".join(f"{n} components" for n in ns) + " |")
    out.append("|---|" + "---:|" * len(ns))
    rows = [("process", "the main program started directly (process start)"),
            ("floor", "floor: the list's work, then the main program"),
            ("floor_window", "+ the splash window and its label, messages processed once"),
            ("floor_splash", "+ the 425 x 300 picture (a bitmap resource, StretchDIBits): "
                             "**the floor with the splash**"),
            ("floor_thread", "the floor with the splash made on a thread of its own, as Ordovan's "
                             "(not the goal's floor)"),
            ("floor_idle_thread", "the floor with the splash, after a thread that does nothing "
                                  "(started and waited for first)"),
            ("floor_inverted", "the floor with the splash kept by the first thread, the list's work "
                               "and the main program's start on a thread made after it"),
            ("ordovan", "**Ordovan**")]
    for kind, label in rows:
        if kind not in st[str(ns[0])]["to_main_ms"]:
            continue  # a run recorded before the row was added
        out.append(f"| {label} | " + " | ".join(f"{med(st[str(n)]['to_main_ms'][kind]):.0f}" for n in ns) + " |")
    out.append("")
    parts = []
    for n in ns:
        t = {k: med(v) for k, v in st[str(n)]["to_main_ms"].items()}
        ratio = t["ordovan"] / t["floor_splash"]
        parts.append(f"{n} components: ratio {ratio:.2f} (goal ≤ 1.05: {verdict(ratio <= 1.05)}); fixed costs: "
                     f"process start {t['process']:.0f} ms, the list's work {t['floor'] - t['process']:.0f} ms, "
                     f"window and label {t['floor_window'] - t['floor']:.0f} ms, picture "
                     f"{t['floor_splash'] - t['floor_window']:.0f} ms, Ordovan beyond the floor "
                     f"{t['ordovan'] - t['floor_splash']:.0f} ms"
                     + (f" (the splash on a thread of its own: "
                        f"{t['floor_thread'] - t['floor_splash']:.0f} ms of it)"
                        if "floor_thread" in t else "")
                     + (f"; a second thread alone, doing nothing, costs the floor "
                        f"{t['floor_idle_thread'] - t['floor_splash']:.0f} ms"
                        if "floor_idle_thread" in t else ""))
    out.append(". ".join(parts) + ".")
    out.append("")
if "full" in wine:
    f = wine["full"]
    o_ms = med(f["ordovan_big_ms"]) - med(f["ordovan_tiny_ms"])
    fl_ms = med(f["floor_big_ms"]) - med(f["floor_tiny_ms"])
    o_rate = f["mb"] / (o_ms / 1000)
    f_rate = f["mb"] / (fl_ms / 1000)
    out.append(f"### 3. Full check (H) of one {f['mb']} MB component identical to its stored copy")
    out.append("")
    out.append("| | run with it | run without it | compare time | throughput |")
    out.append("|---|---:|---:|---:|---:|")
    out.append(f"| Ordovan H | {med(f['ordovan_big_ms']):.0f} ms | {med(f['ordovan_tiny_ms']):.0f} ms | "
               f"{o_ms:.0f} ms | {o_rate:.0f} MB/s |")
    out.append(f"| floor compare | {med(f['floor_big_ms']):.0f} ms | {med(f['floor_tiny_ms']):.0f} ms | "
               f"{fl_ms:.0f} ms | {f_rate:.0f} MB/s |")
    out.append("")
    out.append(f"Ratio {o_rate / f_rate:.2f} of the floor (goal ≥ 1.0: {verdict(o_rate / f_rate >= 1.0)})")
    if "ordovan_1mb_ms" in f:
        redraw = med(f["ordovan_1mb_ms"]) - med(f["ordovan_tiny_ms"])
        per_byte = med(f["ordovan_big_ms"]) - med(f["ordovan_1mb_ms"])
        b_rate = (f["mb"] - 1) / (per_byte / 1000)
        out.append("")
        out.append(f"Ordovan's H run of a 1 MB component takes {redraw:.0f} ms more than of a 4 KB one: "
                   f"the progress bar's 100 redraws (one per percent), paid once per file whatever its "
                   f"size. Without them ({f['mb']} MB run minus 1 MB run): {b_rate:.0f} MB/s, "
                   f"ratio {b_rate / f_rate:.2f} of the floor.")
    out.append("")

if "memory" in wine:
    mem = wine["memory"]
    ms = sorted(int(n) for n in mem)
    out.append("### 4. Peak working set of a quick check (launch.exe, GetProcessMemoryInfo)")
    out.append("")
    out.append("| components | peak KiB | check-list text KiB |")
    out.append("|---:|---:|---:|")
    for n in ms:
        r = mem[str(n)]
        out.append(f"| {n} | {med(r['peak_kib']):.0f} | {r['entry_bytes'] / 1024:.0f} |")
    if len(ms) >= 2:
        a, b = mem[str(ms[0])], mem[str(ms[-1])]
        growth = (med(b["peak_kib"]) - med(a["peak_kib"])) * 1024
        per = growth / (ms[-1] - ms[0])
        text_per = (b["entry_bytes"] - a["entry_bytes"]) / (ms[-1] - ms[0])
        out.append("")
        out.append(f"Growth {growth / 1024:.0f} KiB for {ms[-1] - ms[0]} more components: {per:.0f} bytes "
                   f"per component, against {text_per:.0f} bytes of text per check-list entry.")
    out.append("")

if "copy" in wine:
    c = wine["copy"]
    out.append("### 6. Durable copy: a repair against copy, flush, rename "
               "(median ms of %d runs, alternating)" % len(next(iter(c.values()))["ordovan_ms"]))
    out.append("")
    out.append("Copy time = a run that repairs minus a run that needs nothing (Ordovan) "
               "or copies nothing (the floor).")
    out.append("")
    out.append("| | Ordovan repairs | Ordovan, nothing to do | Ordovan's copy | floor copies | "
               "floor, no copy | floor's copy | ratio |")
    out.append("|---|---:|---:|---:|---:|---:|---:|---:|")
    for label, r in c.items():
        oc = med(r["ordovan_ms"]) - med(r["ordovan_idle_ms"])
        fc = med(r["floor_ms"]) - med(r["floor_idle_ms"])
        what = f"{r['files']} × {r['bytes'] >> 10} KiB" if r["files"] > 1 else f"1 × {r['bytes'] >> 20} MiB"
        out.append(f"| {what} | {med(r['ordovan_ms']):.0f} | {med(r['ordovan_idle_ms']):.0f} | {oc:.0f} | "
                   f"{med(r['floor_ms']):.0f} | {med(r['floor_idle_ms']):.0f} | {fc:.0f} | "
                   f"{oc / fc:.2f} (goal ≤ 1.05: {verdict(oc / fc <= 1.05)}) |")
    looked = [(label, r) for label, r in c.items() if r.get("looking_floor_ms")]
    if looked:
        out.append("")
        out.append("The floor that first looks at each line as the check does (its directory entry, "
                   "version block, both lengths, the stored copy's entry), copying where the lengths "
                   "differ, minus the same looks without copies: what copying costs when the looks "
                   "follow the writes in the same folder, as in Ordovan's run.")
        out.append("")
        out.append("| | floor looks and copies | floor only looks | its copy | Ordovan's copy | ratio |")
        out.append("|---|---:|---:|---:|---:|---:|")
        for label, r in looked:
            oc = med(r["ordovan_ms"]) - med(r["ordovan_idle_ms"])
            gc = med(r["looking_floor_ms"]) - med(r["looking_floor_idle_ms"])
            what = f"{r['files']} × {r['bytes'] >> 10} KiB" if r["files"] > 1 else f"1 × {r['bytes'] >> 20} MiB"
            out.append(f"| {what} | {med(r['looking_floor_ms']):.0f} | "
                       f"{med(r['looking_floor_idle_ms']):.0f} | {gc:.0f} | {oc:.0f} | {oc / gc:.2f} |")
    out.append("")

if "cold" in wine:
    cd = wine["cold"]
    out.append("### 7. Cold start: the product's files dropped from the page cache before each run "
               "(median ms of %d runs, alternating)" % len(next(iter(cd.values()))["ordovan"]["total_ms"]))
    out.append("")
    out.append("| | cold | warm (the next run) | cold ratio |")
    out.append("|---|---:|---:|---:|")
    if "quick" in cd:
        q = cd["quick"]
        o, f = med(q["ordovan"]["total_ms"]), med(q["floor"]["total_ms"])
        out.append(f"| quick check of {q['components']} components (`REQ`, no splash), Ordovan, whole run "
                   f"| {o:.0f} | {med(q['ordovan_warm']['total_ms']):.0f} | {o / f:.2f} "
                   f"(goal ≤ 1.1: {verdict(o / f <= 1.1)}) |")
        out.append(f"| the floor (floor_quick.exe) | {f:.0f} | {med(q['floor_warm']['total_ms']):.0f} | |")
    if "start" in cd:
        t = cd["start"]
        o, f = med(t["ordovan"]["to_main_ms"]), med(t["floor"]["to_main_ms"])
        out.append(f"| time to the main program, {t['components']} components (with the splash), Ordovan "
                   f"| {o:.0f} | {med(t['ordovan_warm']['to_main_ms']):.0f} | {o / f:.2f} "
                   f"(goal ≤ 1.1: {verdict(o / f <= 1.1)}) |")
        out.append(f"| the floor with the splash | {f:.0f} | {med(t['floor_warm']['to_main_ms']):.0f} | |")
    out.append("")

if micro:
    out.append("### 5. Native micro-benchmarks (Google Benchmark, Release)")
    out.append("")
    out.append("| benchmark | 100 lines | 1,000 | 10,000 | fit | RMS |")
    out.append("|---|---:|---:|---:|---:|---:|")
    rows = {}
    for b in micro["benchmarks"]:
        name = b["name"]
        base = name.split("/")[0]
        if name.endswith("_BigO"):
            rows.setdefault(base[:-5], {})["fit"] = f"{b['cpu_coefficient']:.1f} ns·N"
        elif name.endswith("_RMS"):
            rows.setdefault(base[:-4], {})["rms"] = f"{b['rms'] * 100:.0f} %"
        elif "/" in name:
            t = b["cpu_time"]
            unit = b["time_unit"]
            us = t / 1000 if unit == "ns" else t * (1000 if unit == "ms" else 1)
            rows.setdefault(base, {})[name.split("/")[1]] = f"{us:.1f} µs"
    for name, r in rows.items():
        out.append(f"| {name[3:]} | {r.get('100', '')} | {r.get('1000', '')} | {r.get('10000', '')} | "
                   f"{r.get('fit', '')} | {r.get('rms', '')} |")

text = "\n".join(out)
print(text)
if record:
    assert micro and all(k in wine for k in ("quick", "start", "full", "memory", "copy", "cold")), \
        "a part is missing"
    readme = README.read_text()
    new = re.sub(r"<!-- figures -->.*<!-- /figures -->",
                 lambda _: "<!-- figures -->\n" + text + "\n<!-- /figures -->", readme, flags=re.S)
    README.write_text(new)
