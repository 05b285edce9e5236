"""Which Wine the bench uses: the one place that decides.

x86:   the shipped 32-bit ORDOVAN.EXE (preset "windows") in a win32 prefix,
       chosen when this machine can execute i386 code;
wow64: the shipped 32-bit ORDOVAN.EXE in a win64 prefix, where it lives
       under WoW64 as on a 64-bit Windows;
x64:   the 64-bit test vehicle (preset "windows-x64") in a win64 prefix, run
       by Wine's 64-bit loader, chosen when this machine cannot execute
       i386 code.
ORDOVAN_WINE_ARCH=x86|wow64|x64 forces one. x86 and wow64 need 32-bit
execution: where this machine has none, scripts/wine-vm runs them in a VM.

As a program it prints the choice for shell scripts:
  winearch.py            "x86" or "x64" on stdout, the reason on stderr
  winearch.py --shell    shell assignments (ORDOVAN_WINE_ARCH, ..._PRESET,
                         ..._BUILD, WINELOADER where needed) to eval
"""
import functools
import os
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
WINE64_LOADER = "/usr/lib/wine/wine64"


def _i386_probe_bytes():
    """A static i386 ELF whose only work is exit(42) through int 0x80."""
    code = bytes([0xB8, 1, 0, 0, 0, 0xBB, 42, 0, 0, 0, 0xCD, 0x80])
    base, ehsize, phsize = 0x08048000, 52, 32
    size = ehsize + phsize + len(code)
    header = b"\x7fELF" + bytes([1, 1, 1, 0]) + bytes(8)
    header += struct.pack("<HHIIIIIHHHHHH", 2, 3, 1, base + ehsize + phsize, ehsize, 0, 0,
                          ehsize, phsize, 1, 0, 0, 0)
    program = struct.pack("<IIIIIIII", 1, 0, base, base, size, size, 5, 0x1000)
    return header + program + code


def _i386_emulated():
    """An enabled binfmt_misc handler for i386 ELF files (qemu-i386) would run
    the probe under user-mode emulation, far too slow and too fragile for
    Wine."""
    handlers = Path("/proc/sys/fs/binfmt_misc")
    try:
        entries = [p for p in handlers.iterdir() if p.name not in ("register", "status")]
    except OSError:
        return False
    for entry in entries:
        try:
            text = entry.read_text(errors="replace")
        except OSError:
            continue
        if text.startswith("enabled") and "7f454c4601010100" in text and "0300" in text:
            return True
    return False


@functools.lru_cache(maxsize=None)
def can_run_i386():
    """True when the kernel itself runs a 32-bit x86 program."""
    if _i386_emulated():
        return False
    with tempfile.TemporaryDirectory(prefix="ordovan-probe-") as d:
        probe = Path(d) / "i386-probe"
        probe.write_bytes(_i386_probe_bytes())
        probe.chmod(0o755)
        try:
            r = subprocess.run([str(probe)], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=20)
        except (OSError, subprocess.TimeoutExpired):
            return False
        return r.returncode == 42


MODES = ("x86", "wow64", "x64")


@functools.lru_cache(maxsize=None)
def choose():
    """(arch, reason)"""
    forced = os.environ.get("ORDOVAN_WINE_ARCH", "").strip().lower()
    if forced:
        if forced not in MODES:
            raise SystemExit(f"ORDOVAN_WINE_ARCH={forced}: use x86, wow64 or x64")
        if forced != "x64" and not can_run_i386():
            return forced, "forced by ORDOVAN_WINE_ARCH; in the VM of scripts/wine-vm"
        return forced, "forced by ORDOVAN_WINE_ARCH"
    if can_run_i386():
        return "x86", "this machine executes 32-bit code"
    return "x64", "this machine cannot execute 32-bit code"


def arch():
    return choose()[0]


def banner():
    a, why = choose()
    return f"wine: {a} ({why})"


def shipped():
    """True when the bench runs the shipped 32-bit program."""
    return arch() in ("x86", "wow64")


def needs_vm():
    """True when the mode needs 32-bit code that this machine cannot execute."""
    return shipped() and not can_run_i386()


def preset():
    return "windows" if shipped() else "windows-x64"


def build_dir():
    """The Windows build the bench runs: ORDOVAN_WINDOWS_BUILD, else the
    chosen preset's folder."""
    given = os.environ.get("ORDOVAN_WINDOWS_BUILD")
    return Path(given) if given else ROOT / "build" / preset()


def wine_env():
    """What a prefix of the chosen kind needs in the environment."""
    if arch() == "x86":
        return {"WINEARCH": "win32"}
    # Debian's wine wrapper takes the 32-bit loader whenever wine32 is
    # installed; the 64-bit loader must be named, and WINELOADER tells
    # wineboot and the services which loader to start. Under wow64 the
    # 64-bit loader hands a 32-bit program on to the 32-bit one itself.
    return {"WINEARCH": "win64", "WINELOADER": WINE64_LOADER}


def loader():
    """The command that runs a Windows program in the chosen prefix."""
    return "wine" if arch() == "x86" else WINE64_LOADER


def main(argv):
    a, why = choose()
    if "--shell" in argv:
        print(f"ORDOVAN_WINE_ARCH={a}")
        print(f"ORDOVAN_WINE_PRESET={preset()}")
        print(f"ORDOVAN_WINE_LOADER={loader()}")
        print(f"ORDOVAN_WINE_BANNER='{banner()}'")
        print(f"ORDOVAN_WINE_NEEDS_VM={1 if needs_vm() else 0}")
        return 0
    print(a)
    print(banner(), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
