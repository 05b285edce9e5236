"""What the built ORDOVAN.EXE carries, read from its PE image on any system:
its application manifest (resource type 24, id 1) and an import table that
names no DLL Windows would look for in the program's folder first, no
function that old Windows lacks, and none of the DLLs loaded only when a
step needs them.

Usage: check_exe.py ROOT  (checks build/windows and build/windows-x64;
exit 77, skipped, when neither has been built)
"""
import struct
import sys
import unittest
import xml.etree.ElementTree as ET
from pathlib import Path

RT_MANIFEST = 24
ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
SETTINGS_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
SUPPORTED_OS = {  # Vista, 7, 8, 8.1, 10 and 11
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
}
# Imported, these would be searched for beside the program (not KnownDLLs).
PLANTABLE = {"version.dll", "sfc.dll", "sfc_os.dll", "comctl32.dll"}
# Loaded at the first step that needs them (a registration, a shortcut, the
# rights request): imported, Windows would load them, and all they pull in,
# at every start, before a quick check that needs none of them.
LOADED_WHEN_NEEDED = {"ole32.dll", "oleaut32.dll", "shell32.dll"}
# Functions that Windows 95 to 2000 (or XP before SP1) lack: looked up, never imported.
LOOKED_UP = {"SetDefaultDllDirectories", "SetDllDirectoryA", "AddDllDirectory",
             "SfcIsFileProtected", "GetFinalPathNameByHandleA", "GetProcessWindowStation",
             "GetUserObjectInformationA"}


class PeImage:
    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE image")
        sections, opt_size = struct.unpack_from("<H12xH", data, pe + 6)
        opt = pe + 24
        magic = struct.unpack_from("<H", data, opt)[0]
        self.pe32plus = magic == 0x20B
        dirs = opt + (112 if self.pe32plus else 96)
        self.dirs = [struct.unpack_from("<II", data, dirs + 8 * i) for i in range(16)]
        self.sections = []
        for i in range(sections):
            s = opt + opt_size + 40 * i
            vsize, va, rsize, raw = struct.unpack_from("<IIII", data, s + 8)
            self.sections.append((va, max(vsize, rsize), raw))

    def offset(self, rva):
        for va, size, raw in self.sections:
            if va <= rva < va + size:
                return raw + rva - va
        raise ValueError(f"RVA {rva:#x} in no section")

    def cstring(self, rva):
        o = self.offset(rva)
        return self.data[o:self.data.index(b"\0", o)].decode("ascii")

    def resource(self, rtype, rid):
        """The bytes of resource (type, id), first language; None if absent."""
        root_rva = self.dirs[2][0]
        if not root_rva:
            return None
        root = self.offset(root_rva)

        def entry(directory, ident):
            named, ids = struct.unpack_from("<HH", self.data, directory + 12)
            for i in range(named + ids):
                name, target = struct.unpack_from("<II", self.data, directory + 16 + 8 * i)
                if ident is None or (not name & 0x80000000 and name == ident):
                    return target
            return None

        target = entry(root, rtype)
        for ident in (rid, None):
            if target is None or not target & 0x80000000:
                return None
            target = entry(root + (target & 0x7FFFFFFF), ident)
        if target is None or target & 0x80000000:
            return None
        rva, size = struct.unpack_from("<II", self.data, root + target)
        o = self.offset(rva)
        return self.data[o:o + size]

    def imports(self):
        """{dll name (lower case): [imported function names]}"""
        out = {}
        d = self.offset(self.dirs[1][0])
        thunk_size, ordinal_bit = (8, 1 << 63) if self.pe32plus else (4, 1 << 31)
        while True:
            lookup, _, _, name, first = struct.unpack_from("<IIIII", self.data, d)
            if not name:
                return out
            names = out.setdefault(self.cstring(name).lower(), [])
            t = self.offset(lookup or first)
            while True:
                value = struct.unpack_from("<Q" if self.pe32plus else "<I", self.data, t)[0]
                if not value:
                    break
                if not value & ordinal_bit:
                    names.append(self.cstring(value + 2))
                t += thunk_size
            d += 20


def built(root):
    return [p for p in (root / "build" / "windows" / "ORDOVAN.EXE",
                        root / "build" / "windows-x64" / "ORDOVAN.EXE") if p.exists()]


class ExeImage(unittest.TestCase):
    EXES = []

    def test_manifest_is_resource_1(self):
        for exe in self.EXES:
            with self.subTest(exe=str(exe)):
                data = PeImage(exe.read_bytes()).resource(RT_MANIFEST, 1)
                self.assertIsNotNone(data, "no RT_MANIFEST 1")
                root = ET.fromstring(data)
                self.assertEqual(root.tag, "{%s}assembly" % ASM_V1)
                identity = root.find("{%s}assemblyIdentity" % ASM_V1)
                self.assertIsNotNone(identity)
                for attribute in ("type", "name", "version"):
                    self.assertTrue(identity.get(attribute), attribute)
                levels = [e.get("level") for e in root.iter()
                          if e.tag.endswith("}requestedExecutionLevel")]
                self.assertEqual(levels, ["asInvoker"])
                ids = {e.get("Id") for e in root.iter() if e.tag.endswith("}supportedOS")}
                self.assertEqual(ids, SUPPORTED_OS)
                aware = [e.text.strip() for e in root.iter("{%s}dpiAware" % SETTINGS_2005)]
                self.assertEqual(aware, ["true"])

    def test_imports_nothing_that_could_be_planted_or_old_windows_lacks(self):
        for exe in self.EXES:
            with self.subTest(exe=str(exe)):
                imports = PeImage(exe.read_bytes()).imports()
                self.assertIn("kernel32.dll", imports)
                self.assertEqual(PLANTABLE & set(imports), set())
                functions = {f for names in imports.values() for f in names}
                self.assertEqual(LOOKED_UP & functions, set())

    def test_start_loads_no_com_or_shell(self):
        for exe in self.EXES:
            with self.subTest(exe=str(exe)):
                imports = PeImage(exe.read_bytes()).imports()
                self.assertEqual(LOADED_WHEN_NEEDED & set(imports), set(), sorted(imports))


if __name__ == "__main__":
    exes = built(Path(sys.argv[1]))
    if not exes:
        print("skipped: no Windows build of ORDOVAN.EXE")
        sys.exit(77)
    ExeImage.EXES = exes
    result = unittest.main(argv=sys.argv[:1], exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() else 1)
