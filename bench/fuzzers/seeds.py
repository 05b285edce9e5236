"""Writes the seed inputs of each fuzz target (small valid examples)."""
import struct
import sys
from pathlib import Path

out = Path(sys.argv[1])
fixtures = [Path(p) for p in sys.argv[2:]]


def version_resource(a, b, c, d):
    key = "VS_VERSION_INFO".encode("utf-16-le") + b"\0\0"
    block = struct.pack("<HHH", 0, 52, 0) + key
    block += b"\0" * (-len(block) % 4)
    block += struct.pack("<13I", 0xFEEF04BD, 0x10000, (a << 16) | b, (c << 16) | d,
                         (a << 16) | b, (c << 16) | d, 0, 0, 0, 0, 0, 0, 0)
    return struct.pack("<H", len(block)) + block[2:]


seeds = {
    "fuzz_list_line": [
        b"X.DLL,$(WinSysPath)\\,$(DLLSelfRegister),,1024,1.2.3.4,2,X.DL_",
        b"README.TXT,$(AppPath)\\",
        b"X.DLL, $(WinPath)\\,,,,,A,",
        b"; comment",
        b"S.EXE,$(Shared)\\..\\X\\,$(ExeSelfRegister),,12.5,6.0.81.69,A",
        b"C.DLL,$(WinCommonFiles)\\velkor\\,$(TLBRegister),,2147483648,1.2.3.4.5,6",
    ],
    "fuzz_central": [
        b"\x0b\x00" + b"1;2;3;4;5;6;7;8;9;Termek;11;TERM;13;14;15;16;17;18;19;TERMAPP;KOZOS;-x\r\n",
        b"\x02\x00a;b;c\r\n",
    ],
    "fuzz_telep": [
        b"[IconGroups]\r\nName=\"Ordovan\"\r\nIcon1=\"Terminal\"\r\nTitle1=\"$(AppPath)\\TERM.EXE\"\r\n"
        b"Argument1=\"-x\"\r\nLink1=Terminal\r\nIcon2=\"Help\"\r\nTitle2=\"HELP.EXE\"\r\n"
        b"[GeneralIni]\r\nx=y\r\n",
    ],
    "fuzz_wininit": [
        b"\x00[Boot]\r\nshell=explorer.exe\r\n[Rename]\r\nC:\\WINDOWS\\system32\\X.DLL=C:\\T\\xx1.bak\r\n",
        b"\x05[other]\r\na=b\r\n",
    ],
    "fuzz_version_block": [version_resource(1, 2, 3, 4), version_resource(6, 0, 2900, 5512)],
    "fuzz_pe_version": [f.read_bytes() for f in fixtures if f.exists()],
}
for target, inputs in seeds.items():
    d = out / target
    d.mkdir(parents=True, exist_ok=True)
    for i, data in enumerate(inputs):
        (d / f"seed{i}").write_bytes(data)
