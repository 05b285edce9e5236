"""The lint's version reader agrees with version.dll.

tool_verquery.exe (tests/wine/fixtures) asks version.dll for the version of
each file as Ordovan does (GetFileVersionInfoSizeA, GetFileVersionInfoA with
at most 64,000 bytes, VerQueryValueA "\\"); `ordovan-lint --versions` reads
the same files natively. Both must give the same answer for:
  - every PE file of the prefix's system folder;
  - damaged variants of a few versioned files: cuts, header fields, the
    version entry's name id, language and size, the version block's fields;
  - a launcher-like file whose version resource has name id 102.
A file on which version.dll itself crashes is left out, and named.

Where Wine's version.dll is known to differ from Windows', the lint answers as
Windows does and the row is named as a known difference (KNOWN), with the
reason; the lint's answer there is still checked."""
import os
import shutil
import struct
import subprocess
import tempfile
import unittest
from pathlib import Path

from winebench import FIXTURES, ROOT, WineTestCase

NATIVE = Path(os.environ.get("ORDOVAN_NATIVE_BUILD", ROOT / "build" / "native"))
LINT = NATIVE / "ordovan-lint"
WORK = "C:\\verq"

# Variant labels on which Wine's version.dll answers otherwise than Windows':
# the Windows answer the lint must give there, and why Wine differs.
KNOWN = {
    "cutrsrcend": ("-", "a section after the resources is cut off, so the image loader refuses "
                        "the file and Windows' version.dll finds no version; Wine's then reads "
                        "the resource section straight from the file"),
}


def u16(b, at):
    return struct.unpack_from("<H", b, at)[0]


def u32(b, at):
    return struct.unpack_from("<I", b, at)[0]


class Pe:
    """The few places of a PE file the variants change (None when absent)."""

    def __init__(self, data):
        self.data = data
        self.nt = u32(data, 0x3C)
        self.opt = self.nt + 24
        magic = u16(data, self.opt)
        self.dirs = self.opt + (96 if magic == 0x10B else 112)
        self.count_at = self.dirs - 4
        self.sections = self.opt + u16(data, self.nt + 20)
        self.nsec = u16(data, self.nt + 6)
        self.res_rva = u32(data, self.dirs + 16)
        self.root = self.offset(self.res_rva)
        self.entries = {}  # "type", "name", "lang": offset of the directory entry
        self.data_entry = self.block = None
        if self.root is None:
            return
        t = self.find(self.root, 16)
        if t is None:
            return
        self.entries["type"] = t
        name_dir = self.root + (u32(data, t + 4) & 0x7FFFFFFF)
        n = self.find(name_dir, 1)
        if n is None:
            return
        self.entries["name"] = n
        lang_dir = self.root + (u32(data, n + 4) & 0x7FFFFFFF)
        # The language version.dll takes on a Hungarian machine.
        langs = [lang_dir + 16 + 8 * k for k in range(u16(data, lang_dir + 12) + u16(data, lang_dir + 14))]
        chosen = langs[0]
        for want in (0x409, 0x00E, 0x40E, 0x000):
            chosen = next((e for e in langs if u32(data, e) == want), chosen)
        self.entries["lang"] = chosen
        self.data_entry = self.root + u32(data, chosen + 4)
        self.block = self.offset(u32(data, self.data_entry))

    def raw(self):
        """(PointerToRawData, SizeOfRawData) of each section."""
        return [(u32(self.data, self.sections + 40 * i + 20), u32(self.data, self.sections + 40 * i + 16))
                for i in range(self.nsec)]

    def offset(self, rva):
        for i in range(self.nsec):
            s = self.sections + 40 * i
            va, raw, ptr = u32(self.data, s + 12), u32(self.data, s + 16), u32(self.data, s + 20)
            if va <= rva < va + raw:
                return ptr + rva - va
        return None

    def find(self, d, ident):
        named, ids = u16(self.data, d + 12), u16(self.data, d + 14)
        for k in range(named, named + ids):
            if u16(self.data, d + 16 + 8 * k) == ident:
                return d + 16 + 8 * k
        return None


def put(data, at, fmt, value):
    b = bytearray(data)
    struct.pack_into(fmt, b, at, value)
    return bytes(b)


def variants(name, data):
    """Deterministic damaged copies of a versioned PE file."""
    pe = Pe(data)
    if pe.block is None:
        return {}
    out = {}
    size = u32(data, pe.data_entry + 4)
    for cut in (0x3C, pe.nt + 4, pe.sections + 8, pe.root + 8, pe.data_entry + 4,
                pe.block + 2, pe.block + 42, pe.block + 50, pe.block + 56, pe.block + size,
                pe.block + size + 1, (len(data) + 4095) // 4096 * 4096 - 4096):
        if 0 < cut < len(data):
            out["cut%d" % cut] = data[:cut]
    # Cut right after the resource section's raw data, when more follows.
    rsrc_end = next((ptr + raw for ptr, raw in pe.raw() if ptr <= pe.root < ptr + raw), None)
    if rsrc_end and rsrc_end < max(ptr + raw for ptr, raw in pe.raw() if ptr):
        out["cutrsrcend"] = data[:rsrc_end]
    changes = {
        "lfanew": (0x3C, "<I", 0x7FFFFFF0),
        "nsections0": (pe.nt + 6, "<H", 0),
        "optsize": (pe.nt + 20, "<H", 0x10),
        "magic": (pe.opt, "<H", 0x20B if u16(data, pe.opt) == 0x10B else 0x10B),
        "dircount2": (pe.count_at, "<I", 2),
        "ressize1": (pe.dirs + 20, "<I", 1),
        "resrva0": (pe.dirs + 16, "<I", 0),
        "rawsize": (pe.sections + 16, "<I", 0),
        "name102": (pe.entries["name"], "<I", 102),
        "name2": (pe.entries["name"], "<I", 2),
        "lang40e": (pe.entries["lang"], "<I", 0x40E),
        "lang0": (pe.entries["lang"], "<I", 0),
        "lang407": (pe.entries["lang"], "<I", 0x407),
        "langdir": (pe.entries["lang"] + 4, "<I", 0x80000000 | (pe.data_entry - pe.root)),
        "typeleaf": (pe.entries["type"] + 4, "<I", u32(data, pe.entries["type"] + 4) & 0x7FFFFFFF),
        "datasize0": (pe.data_entry + 4, "<I", 0),
        "datasize12": (pe.data_entry + 4, "<I", 12),
        "datasize50": (pe.data_entry + 4, "<I", 50),
        "datasizehuge": (pe.data_entry + 4, "<I", 0x7FFFFFFF),
        "datarva": (pe.data_entry, "<I", 0x7FFF0000),
        "wlength0": (pe.block, "<H", 0),
        "wlength40": (pe.block, "<H", 40),
        "wlength52": (pe.block, "<H", 52),
        "wvalue0": (pe.block + 2, "<H", 0),
        "wvalue3": (pe.block + 2, "<H", 3),
        "wvalue12": (pe.block + 2, "<H", 12),
        "wvalue16": (pe.block + 2, "<H", 16),
        "wtype1": (pe.block + 4, "<H", 1),
        "wtype41": (pe.block + 4, "<H", 0x41),
        "key": (pe.block + 6, "<H", ord("X")),
        "keyshort": (pe.block + 10, "<H", 0),
        "signature": (pe.block + 40, "<I", 0x12345678),
    }
    for label, (at, fmt, value) in changes.items():
        if at + struct.calcsize(fmt) <= len(data):
            out[label] = put(data, at, fmt, value)
    return {"%s-%s.dll" % (Path(name).stem, k): v for k, v in out.items()}


def is_pe(path):
    try:
        with open(path, "rb") as f:
            return f.read(2) == b"MZ"
    except OSError:
        return False


class LintReadsWhatVersionDllReads(WineTestCase):
    @classmethod
    def setUpClass(cls):
        if not LINT.exists():
            raise AssertionError(f"{LINT} is not built (set ORDOVAN_NATIVE_BUILD)")
        if not (FIXTURES / "tool_verquery.exe").exists():
            raise AssertionError("tool_verquery.exe is not built")
        super().setUpClass()

    def version_dll(self, winpaths):
        """{index: answer} from version.dll, and the indexes it crashed on."""
        listing = self.m.write(WORK + "\\list.txt", "\r\n".join(winpaths) + "\r\n")
        out = self.m.host(WORK + "\\out.txt")
        answers, crashed, first = {}, [], 0
        while first < len(winpaths):
            self.m.wine(self.m.tools + "\\tool_verquery.exe", WORK + "\\list.txt",
                        WORK + "\\out.txt", str(first), timeout=600)
            begun = None
            for line in out.read_text().splitlines():
                if line.startswith("BEGIN "):
                    begun = int(line[6:])
                else:
                    n, _, answer = line.partition("\t")
                    answers[int(n)] = answer
                    begun = None
            if begun is None:
                break
            crashed.append(begun)
            first = begun + 1
        self.assertTrue(listing.exists())
        return answers, crashed

    def lint(self, hostpaths):
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
            f.write("\n".join(str(p) for p in hostpaths) + "\n")
        self.addCleanup(os.unlink, f.name)
        r = subprocess.run([str(LINT), "--versions", f.name], capture_output=True, text=True,
                           timeout=600)
        self.assertEqual(r.returncode, 0, r.stderr)
        return {int(n): a for n, _, a in (l.partition("\t") for l in r.stdout.splitlines())}

    def test_every_system_file_and_damaged_variants(self):
        system = self.m.find("C:\\windows\\system32")
        files = sorted(p for p in system.rglob("*") if p.is_file() and is_pe(p))
        self.assertGreater(len(files), 100, "too few PE files in the system folder")
        cases = [("C:\\windows\\system32\\" + str(p.relative_to(system)).replace("/", "\\"), p)
                 for p in files]

        # Damaged variants of a few versioned files, and a launcher (id 102).
        work = self.m.host(WORK)
        work.mkdir(parents=True, exist_ok=True)
        seeds = [FIXTURES / "ver_6_0_2900_5512.dll", FIXTURES / "comsrv.dll"]
        seeds += [system / n for n in ("kernel32.dll", "shell32.dll", "notepad.exe") if (system / n).exists()]
        made = {}
        for seed in seeds:
            made.update(variants(seed.name, seed.read_bytes()))
        launcher = Pe(seeds[0].read_bytes())
        made["launcher.exe"] = put(seeds[0].read_bytes(), launcher.entries["name"], "<I", 102)
        self.assertGreater(len(made), 100)
        for name, data in sorted(made.items()):
            (work / name).write_bytes(data)
            cases.append((WORK + "\\" + name, work / name))

        dll, crashed = self.version_dll([w for w, _ in cases])
        ours = self.lint([h for _, h in cases])
        if crashed:
            print("left out, version.dll crashed on:", ", ".join(cases[i][0] for i in crashed))
        self.assertEqual(dll[[w for w, _ in cases].index(WORK + "\\launcher.exe")], "-",
                         "version.dll reads a resource of id 102")
        differ, known = [], []
        for i, (winpath, _) in enumerate(cases):
            if i in crashed:
                continue
            label = winpath.rsplit("-", 1)[-1].rsplit(".", 1)[0] if winpath.startswith(WORK) else None
            if label in KNOWN:
                windows, reason = KNOWN[label]
                if ours.get(i) != windows:
                    differ.append("%s: lint %s, Windows %s" % (winpath, ours.get(i), windows))
                elif dll.get(i) != windows:
                    known.append("%s: version.dll %s, lint (as Windows) %s: %s"
                                 % (winpath, dll.get(i), ours.get(i), reason))
            elif dll.get(i) != ours.get(i):
                differ.append("%s: version.dll %s, lint %s" % (winpath, dll.get(i), ours.get(i)))
        if known:
            print("known Wine-vs-Windows differences:\n  " + "\n  ".join(known))
        self.assertEqual(differ, [], "\n".join(differ))
        self.assertTrue(any(w.endswith("-cutrsrcend.dll") for w, _ in cases),
                        "no variant cut after its resource section")
        versioned = sum(1 for i in dll if dll[i] != "-")
        self.assertGreater(versioned, 50, "hardly any file with a version: is version.dll asked right?")


if __name__ == "__main__":
    unittest.main()
