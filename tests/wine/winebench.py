"""The Wine test bench: the real ORDOVAN.EXE in throwaway prefixes.

winearch decides which Wine runs: the shipped 32-bit build in win32
prefixes (x86) or under WoW64 in win64 prefixes (wow64), or the 64-bit test
vehicle in win64 prefixes (x64). One template prefix is made per kind
(build/wine/template-x86, -wow64 or -x64, under a lock; in scripts/wine-vm's
VM the templates come ready from its prefix images, ORDOVAN_WINE_DIR)
and copied for every test; each test gets its own wineserver and, per test
class, one Xvfb. Both are started here and stopped by their process ids.
The product tree lives at C:\\PROD\\APP; the machine runs with
LC_ALL=hu_HU.UTF-8, so the ANSI code page is 1250.
"""
import ctypes
import fcntl
import os
import pwd
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from pathlib import Path

import winearch

ROOT = Path(__file__).resolve().parents[2]
ARCH = winearch.arch()
BUILD = winearch.build_dir()
EXE = BUILD / "ORDOVAN.EXE"
FIXTURES = BUILD / "fixtures"
WINE_DIR = Path(os.environ.get("ORDOVAN_WINE_DIR") or ROOT / "build" / "wine")
TEMPLATE = WINE_DIR / f"template-{ARCH}"
# The command that runs a Windows program in the bench's prefixes.
WINE = winearch.loader()
SCREENSHOTS = ROOT / "build" / "screenshots"

# The tests name files as the program under test names them. Under WoW64
# a 32-bit program's C:\windows\system32 is SysWOW64, as the file system
# redirector makes it; the real system32 is then C:\windows\sysnative,
# as it is for a 32-bit program on Windows.
NATIVE_SYSTEM = "C:\\windows\\sysnative"
_REDIRECTED = (("c:\\windows\\system32", "C:\\windows\\syswow64"),
               (NATIVE_SYSTEM.lower(), "C:\\windows\\system32"))


# The common files folder as the program under test reads it from the
# registry: a 32-bit program under WoW64 reads the 32-bit view's.
COMMON_FILES = ("C:\\Program Files (x86)\\Common Files" if ARCH == "wow64"
                else "C:\\Program Files\\Common Files")


def program_path(winpath):
    """The prefix's own spelling of a C: path as the program under test means it."""
    if ARCH != "wow64":
        return winpath
    low = winpath.lower()
    for seen, real in _REDIRECTED:
        if low == seen or low.startswith(seen + "\\"):
            return real + winpath[len(seen):]
    return winpath


# Wine in scripts/wine-vm's emulated VM runs 12 to 17 times slower: every
# time limit of the bench stretches by this factor there.
SLOW = float(os.environ.get("ORDOVAN_WINE_SLOW") or (20 if os.environ.get("ORDOVAN_IN_VM") else 1))


def limit(seconds):
    return seconds * SLOW


PROGRAM = "C:\\PROD\\APP"
# A Unix user of the bench's own: a prefix handed to them keeps its system
# folder root's, so Wine refuses writes there with access denied.
STANDARD_USER = "ordovan-std"
LOG = PROGRAM + "\\install\\ordlog.DBG"
SHELL_FOLDERS = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"


def base_env(prefix, display):
    env = dict(os.environ)
    env.update(
        WINEPREFIX=str(prefix),
        WINEDEBUG="-all",
        WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d",
        LC_ALL="hu_HU.UTF-8",
        LANG="hu_HU.UTF-8",
        DISPLAY=display,
    )
    env.update(winearch.wine_env())
    return env


def standard_user():
    """The uid of the bench's standard user, made when missing; None where
    this cannot be (not root)."""
    if os.geteuid() != 0:
        return None
    try:
        return pwd.getpwnam(STANDARD_USER).pw_uid
    except KeyError:
        subprocess.run(["useradd", "--system", "--no-create-home", STANDARD_USER], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return pwd.getpwnam(STANDARD_USER).pw_uid


class XServer:
    """One Xvfb on a free display, stopped by its pid."""

    def __init__(self, width=1024, height=768):
        # Xvfb picks the display itself (-displayfd), claiming it with its
        # lock file: two test files starting at once never share one, which
        # they did when each looked for a free number first.
        read_end, write_end = os.pipe()
        try:
            self.proc = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
                 "-nolisten", "tcp"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(write_end,))
        finally:
            os.close(write_end)
        with os.fdopen(read_end, "rb") as r:
            number = r.readline().strip()  # written once the server is ready
        if not number.isdigit():
            self.proc.kill()
            self.proc.wait()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(limit(10))
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()

    def screenshot(self, name):
        SCREENSHOTS.mkdir(parents=True, exist_ok=True)
        out = SCREENSHOTS / f"{name}.png"
        subprocess.run(["import", "-display", self.display, "-window", "root", str(out)],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return out


def as_user(user, env, cmd):
    """cmd run as the Unix user (None: as ourselves) with env."""
    if user is None:
        return cmd
    return ["runuser", "-u", user, "--", "env", *[f"{k}={v}" for k, v in env.items()], *cmd]


class WineServer:
    def __init__(self, env, user=None):
        self.env = env
        self.user = user
        self.proc = subprocess.Popen(as_user(user, env, ["wineserver", "-f", "-p"]), env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def stop(self):
        # "wineserver -k" ends every process of the prefix (services too),
        # then the server itself ends; ours is then reaped by its pid.
        if self.proc.poll() is None:
            subprocess.run(as_user(self.user, self.env, ["wineserver", "-k"]), env=self.env,
                           timeout=limit(60), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                self.proc.wait(limit(15))
            except subprocess.TimeoutExpired:
                pass
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(15)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


# Registry text applied to the template once.
TEMPLATE_REG = r"""REGEDIT4

[HKEY_CURRENT_USER\Software\Wine]
"Version"="winxp"

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Decorated"="Y"
"Managed"="N"
"""


def ensure_template(display):
    WINE_DIR.mkdir(parents=True, exist_ok=True)
    # One lock per kind: scripts/wine-vm makes the win32 and win64 templates
    # side by side.
    with open(WINE_DIR / f"template-{ARCH}.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        stamp = TEMPLATE_REG + ARCH + subprocess.run([WINE, "--version"], capture_output=True,
                                                     text=True).stdout
        if (TEMPLATE / "ready").exists() and (TEMPLATE / "ready").read_text() == stamp:
            return
        # Emptied, not removed: in the VM the template folder is a mount point.
        TEMPLATE.mkdir(parents=True, exist_ok=True)
        for old in TEMPLATE.iterdir():
            if old.is_dir() and not old.is_symlink():
                shutil.rmtree(old)
            else:
                old.unlink()
        env = base_env(TEMPLATE, display)
        # The server wine starts here is not persistent: "wineserver -w" waits
        # until it has saved the registry and ended.
        subprocess.run([WINE, "wineboot", "-i"], env=env, check=True, timeout=limit(300),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        reg = TEMPLATE / "drive_c" / "template.reg"
        reg.write_text(TEMPLATE_REG.replace("\n", "\r\n"), encoding="cp1250")
        subprocess.run([WINE, "regedit", "/S", "C:\\template.reg"], env=env, check=True,
                       timeout=limit(120), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        reg.unlink()
        subprocess.run(["wineserver", "-w"], env=env, timeout=limit(300))
        if not (TEMPLATE / "system.reg").exists():
            raise RuntimeError("the template prefix has no registry")
        (TEMPLATE / "ready").write_text(stamp)


class Result:
    def __init__(self, code, records, traces=(), created=()):
        self.code = code
        self.records = records
        # What the program and the processes it started passed to
        # OutputDebugString, in order (run with traces=True).
        self.traces = list(traces)
        # The command lines of the processes started in the run, the run's
        # own first (run with traces=True, processes=True).
        self.created = list(created)

    @property
    def message_boxes(self):
        """[(caption, text)] in order; CR/LF inside texts show as '|'."""
        out = []
        for r in self.records:
            if r.startswith("MSGBOX\t"):
                _, caption, text = (r.split("\t") + ["", ""])[:3]
                out.append((caption, text))
        return out

    @property
    def windows_seen(self):
        """[(class, caption)] of every visible top-level window the watcher saw."""
        return [tuple((r.split("\t") + ["", ""])[1:3]) for r in self.records if r.startswith("SEEN\t")]

    @property
    def presses(self):
        return [r.split("\t", 1)[1] for r in self.records if r.startswith("PRESS\t")]


class WineMachine:
    """A copy of the template prefix with its own wineserver."""

    def __init__(self, xserver):
        self.x = xserver
        # The product's program folder; a test may lay it elsewhere.
        self.program = PROGRAM
        self.dir = Path(tempfile.mkdtemp(prefix="ordovan-wine-"))
        self.prefix = self.dir / "prefix"
        self.overlay = bool(os.environ.get("ORDOVAN_IN_VM")) and os.geteuid() == 0
        if self.overlay:
            # In the VM a copy of the template (0.6 to 1.3 GB) would fill its
            # memory and take minutes: the prefix is an overlay on it instead.
            for d in ("upper", "work", "prefix"):
                (self.dir / d).mkdir()
            subprocess.run(["mount", "-t", "overlay", "overlay", "-o",
                            f"lowerdir={TEMPLATE},upperdir={self.dir / 'upper'},"
                            f"workdir={self.dir / 'work'}", str(self.prefix)], check=True)
        else:
            subprocess.run(["cp", "-a", str(TEMPLATE), str(self.prefix)], check=True)
        self.env = base_env(self.prefix, xserver.display)
        # The Unix user the prefix's programs run as (None: ourselves).
        self.user = None
        self.server = WineServer(self.env)
        self.tools = "C:\\tools"
        tools = self.host(self.tools)
        tools.mkdir(parents=True, exist_ok=True)
        if FIXTURES.exists():
            for f in FIXTURES.iterdir():
                if f.is_file():
                    shutil.copy2(f, tools / f.name)

    def close(self):
        self.server.stop()
        if self.overlay:
            subprocess.run(["umount", "-l", str(self.prefix)], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        shutil.rmtree(self.dir, ignore_errors=True)

    def hand_to_standard_user(self, protected=("C:\\windows\\system32",)):
        """From here on the prefix and its programs are STANDARD_USER's, with
        their own wineserver; only the protected folders (the system folder
        by default) stay root's, where Wine answers access denied. False
        where this cannot be (not root)."""
        if standard_user() is None:
            return False
        self.server.stop()
        (self.dir / "tmp").mkdir(exist_ok=True)
        subprocess.run(["chown", "-R", STANDARD_USER, str(self.dir)], check=True)
        if ARCH == "wow64" and "C:\\windows\\system32" in protected:
            protected = tuple(protected) + (NATIVE_SYSTEM,)
        for folder in protected:
            p = self.find(folder)
            os.chown(p, 0, 0)
            os.chmod(p, 0o755)
        self.user = STANDARD_USER
        self.env = dict(self.env, HOME=str(self.dir), TMPDIR=str(self.dir / "tmp"),
                        USER=STANDARD_USER)
        self.server = WineServer(self.env, STANDARD_USER)
        return True

    # ---- files
    def host(self, winpath):
        """Host path of a C: path (the letters as given)."""
        assert winpath[:2].upper() == "C:", winpath
        winpath = program_path(winpath)
        rest = winpath[2:].replace("\\", "/").lstrip("/")
        return self.prefix / "drive_c" / rest

    def find(self, winpath):
        """Host path of an existing C: path, matching letters without case."""
        p = self.prefix / "drive_c"
        winpath = program_path(winpath)
        for part in [x for x in winpath[2:].replace("\\", "/").split("/") if x]:
            hits = [c for c in p.iterdir() if c.name.lower() == part.lower()] if p.is_dir() else []
            if not hits:
                return None
            p = hits[0]
        return p

    def exists(self, winpath):
        return self.find(winpath) is not None

    def write(self, winpath, data, mtime=None):
        p = self.host(winpath)
        p.parent.mkdir(parents=True, exist_ok=True)
        if isinstance(data, str):
            data = data.encode("cp1250")
        p.write_bytes(data)
        if mtime is not None:
            os.utime(p, (mtime, mtime))
        return p

    def read(self, winpath):
        p = self.find(winpath)
        return None if p is None else p.read_bytes()

    def copy_in(self, host_file, winpath):
        p = self.host(winpath)
        p.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(host_file, p)
        return p

    # ---- registry
    def regedit(self, text):
        """Applies REGEDIT4 text (without its header line)."""
        f = self.write("C:\\ordovan-test.reg", "REGEDIT4\r\n\r\n" + text.replace("\n", "\r\n"))
        self.wine("regedit", "/S", "C:\\ordovan-test.reg")
        f.unlink()

    def shell_folder(self, root, name, fallback):
        """The Shell Folders value (root "HKCU" or "HKLM") that the program
        under test reads; set to the fallback when missing. Under WoW64 the
        32-bit program reads HKLM from its own view, which regedit does not
        write."""
        key = ("HKCU\\" if root == "HKCU" else "HKLM\\") + SHELL_FOLDERS
        _, out = self.reg_query(key, name)
        for line in out.splitlines():
            parts = line.strip().split("    ")
            if len(parts) >= 3 and parts[0].lower() == name.lower() and parts[1] == "REG_SZ":
                folder = parts[2].strip()
                break
        else:
            folder = fallback
            full = ("HKEY_CURRENT_USER\\" if root == "HKCU" else "HKEY_LOCAL_MACHINE\\") + SHELL_FOLDERS
            self.regedit('[%s]\n"%s"="%s"\n' % (full, name, folder.replace("\\", "\\\\")))
        self.host(folder).mkdir(parents=True, exist_ok=True)
        return folder

    def set_windows_version(self, version):
        self.regedit('[HKEY_CURRENT_USER\\Software\\Wine]\n"Version"="%s"\n' % version)

    def reg_query(self, key, value=None, view=None):
        """reg query; view "32" or "64" picks a registry view. By default the
        view the program under test sees: a 32-bit program under WoW64 has
        its own HKLM\\Software."""
        args = ["reg", "query", key] + (["/v", value] if value else [])
        view = view or ("32" if ARCH == "wow64" else None)
        if view:
            args.append("/reg:" + view)
        # stdout to a file, not a pipe: wine's services would hold a pipe open.
        with tempfile.TemporaryFile() as out:
            r = subprocess.run([WINE] + args, env=self.env, stdout=out,
                               stderr=subprocess.DEVNULL, timeout=limit(120))
            out.seek(0)
            return r.returncode, out.read().decode("cp1250", "replace")

    # ---- programs
    def wine(self, *args, timeout=120):
        return subprocess.run(as_user(self.user, self.env, [WINE, *args]), env=self.env,
                              timeout=limit(timeout),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode

    def start(self, *args, cwd=None, stderr=None, channels="+debugstr"):
        """Starts a program; cwd, a C: folder, becomes its current folder.
        With stderr, a host file, Wine's debug channels (the debug strings,
        unless told otherwise) go there."""
        env = self.env if stderr is None else dict(self.env, WINEDEBUG="-all," + channels)
        return subprocess.Popen(as_user(self.user, env, [WINE, *args]), env=env,
                                cwd=None if cwd is None else self.host(cwd),
                                stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL if stderr is None else stderr)

    def run(self, exe, args=(), timeout=120, press_restart=False, press_exit=False,
            while_running=None, hold=0, cwd=None, traces=False, processes=False):
        """Runs a program with the message-box watcher; returns its exit status
        and what the watcher saw. With processes (and traces), Result.created
        holds the command line of every process started in the run."""
        record = self.host("C:\\watch.txt")
        stop = self.host("C:\\watch.stop")
        for p in (record, stop):
            if p.exists():
                p.unlink()
        cmd = [self.tools + "\\tool_watch.exe", "C:\\watch.txt", "C:\\watch.stop"]
        if press_restart:
            cmd.append("--press-restart")
        if press_exit:
            cmd.append("--press-exit")
        if hold:
            # long enough for the test to look at it, also in the VM
            cmd += ["--hold", str(int(limit(hold)))]
        watcher = self.start(*cmd)
        deadline = time.time() + limit(60)
        while time.time() < deadline and not (record.exists() and b"READY" in record.read_bytes()):
            time.sleep(0.05)
        trace_file = open(self.dir / "traces.txt", "w+b") if traces else None
        proc = self.start(exe, *args, cwd=cwd, stderr=trace_file,
                          channels="+debugstr,+process" if processes else "+debugstr")
        try:
            if while_running:
                while_running(proc)
            code = proc.wait(limit(timeout))
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            stop.write_text("stop")
            try:
                watcher.wait(limit(30))
            except subprocess.TimeoutExpired:
                watcher.kill()
                watcher.wait()
        lines = record.read_bytes().decode("utf-8", "replace").splitlines() if record.exists() else []
        found, created = [], []
        if trace_file:
            trace_file.seek(0)
            for line in trace_file.read().decode("utf-8", "replace").splitlines():
                if ":debugstr:OutputDebugStringA " in line:
                    found.append(line.split(":OutputDebugStringA ", 1)[1].strip('"').replace("\\n", ""))
                # The process channel names each process as it is created,
                # however short its life: 'app L"..." cmdline L"..."'.
                m = re.search(r':process:CreateProcessInternalW app .* cmdline L"(.*)"$', line)
                if m:
                    created.append(m.group(1).replace('\\"', '"').replace("\\\\", "\\"))
            trace_file.close()
        return Result(code, [l for l in lines if l != "READY"], found, created)

    def run_ordovan(self, *args, **kw):
        return self.run(self.program + "\\ORDOVAN.EXE", args, **kw)

    # ---- the product
    def lay_product(self, fields=None, install_lst=None, files=None, main="TERM", zorv="1.0.0"):
        """The program folder (C:\\PROD\\APP) with ORDOVAN.EXE, KOZPONT.DEF (fields by number, also
        copied into INSTALL), the fake main program and INSTALL\\INSTALL.LST."""
        program = self.program
        self.copy_in(EXE, program + "\\ORDOVAN.EXE")
        f = {10: "Ordovan Demo", 12: main, 20: "TERMAPP", 21: "KOZOS", 22: "-x"}
        f.update(fields or {})
        self.write(program + "\\KOZPONT.DEF", central_text(f))
        self.write(program + "\\INSTALL\\KOZPONT.DEF", central_text(f))
        if main:
            self.copy_in(FIXTURES / "gui_fakemain.exe", program + "\\" + main + ".EXE")
        if zorv is not None:
            self.write(program + "\\INSTALL\\zorv.ver", zorv + "\r\n")
        if install_lst is not None:
            self.write(program + "\\INSTALL\\INSTALL.LST", "\r\n".join(install_lst) + "\r\n")
        for winpath, data in (files or {}).items():
            if isinstance(data, Path):
                self.copy_in(data, winpath)
            else:
                self.write(winpath, data)

    def log_lines(self):
        """The run log as (stamp, text) pairs, decoded from code page 1250."""
        data = self.read(self.program + "\\install\\ordlog.DBG")
        if data is None:
            return None
        assert data.endswith(b"\r\n") or not data
        out = []
        for line in data.split(b"\r\n")[:-1]:
            text = line.decode("cp1250")
            out.append((text[:19], text[22:]))
            assert text[19:22] == " - ", text
        return out

    def started(self, count=None, timeout=30):
        """Lines the fake main program wrote: (command line, folder, show).
        The program does not wait for the main program it starts: with a
        count, wait until that many starts are on record."""
        def lines():
            data = self.read("C:\\started.txt")
            if not data or not data.endswith(b"\n"):
                return []
            return [tuple(l.split("\t")[:3]) for l in data.decode("utf-8").splitlines()]
        if count:
            deadline = time.time() + limit(timeout)
            while len(lines()) < count and time.time() < deadline:
                time.sleep(0.1)
        return lines()


def central_text(fields):
    n = max(fields)
    return ";".join(str(fields.get(i, "")) for i in range(1, n + 1)) + "\r\n"


class WineTestCase(unittest.TestCase):
    """A test class with one Xvfb; every test gets a fresh machine."""

    @classmethod
    def setUpClass(cls):
        print(winearch.banner(), file=sys.stderr)
        if not EXE.exists():
            raise AssertionError(f"{EXE} is not built ({winearch.banner()})")
        cls.x = XServer()
        try:
            ensure_template(cls.x.display)
        except Exception:
            cls.x.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.x.stop()

    def setUp(self):
        self.m = WineMachine(self.x)
        self.addCleanup(self.m.close)

    def hold_reads(self, winpath, at):
        """Holds the first read of the file from byte `at` on (HeldReads)
        until the returned object's release() (or the test ends)."""
        if not HeldReads.supported():
            self.skipTest("needs root to hold a file's reads")
        held = HeldReads(self.m.find(winpath), at)
        self.addCleanup(held.close)
        return held

    def hold(self, winpath):
        """Keeps a DLL loaded, as a running program would, until the returned
        function is called (or the test ends)."""
        stop = "C:\\hold.stop"
        proc = self.m.start(self.m.tools + "\\holddll.exe", winpath, stop)
        self.assertTrue(wait_for(lambda: self.m.exists(stop + ".ready"), limit(60)),
                        "holder did not start")

        def release():
            self.m.write(stop, "stop")
            try:
                proc.wait(limit(30))
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        self.addCleanup(lambda: proc.poll() is None and release())
        return release


class HeldReads:
    """Holds the first read of a host file that starts at or past byte `at`
    until release(): the reading process waits inside that read, at a moment
    the test chose instead of one it must catch. Reads before it and after
    the release go through. Uses the kernel's file access permission events
    (fanotify), so it needs root; close() lets every read go."""

    FAN_CLOEXEC, FAN_CLASS_CONTENT, FAN_MARK_ADD = 0x1, 0x4, 0x1
    FAN_ACCESS_PERM, FAN_ALLOW = 0x20000, 0x1
    EVENT = struct.Struct("=IBBHQii")  # struct fanotify_event_metadata

    def __init__(self, path, at):
        self.path = Path(path)
        self.at = at
        self.held = threading.Event()
        self.position = None  # where the held read starts
        self._release = threading.Event()
        self._closing = False
        libc = ctypes.CDLL(None, use_errno=True)
        libc.fanotify_mark.argtypes = [ctypes.c_int, ctypes.c_uint, ctypes.c_uint64, ctypes.c_int,
                                       ctypes.c_char_p]
        self.fd = libc.fanotify_init(self.FAN_CLOEXEC | self.FAN_CLASS_CONTENT,
                                     os.O_RDONLY | os.O_LARGEFILE)
        if self.fd < 0:
            raise OSError(ctypes.get_errno(), "fanotify_init (needs root)")
        if libc.fanotify_mark(self.fd, self.FAN_MARK_ADD, self.FAN_ACCESS_PERM, -100,
                              str(self.path).encode()) != 0:
            err = ctypes.get_errno()
            os.close(self.fd)
            raise OSError(err, "fanotify_mark " + str(self.path))
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    @staticmethod
    def supported():
        return os.geteuid() == 0 and hasattr(os, "O_LARGEFILE")

    def _reader_position(self, pid):
        """The reading process's offset in the file: where this read starts."""
        try:
            for fd in os.listdir(f"/proc/{pid}/fd"):
                try:
                    if not os.path.samefile(f"/proc/{pid}/fd/{fd}", self.path):
                        continue
                    with open(f"/proc/{pid}/fdinfo/{fd}") as info:
                        for line in info:
                            if line.startswith("pos:"):
                                return int(line.split()[1])
                except OSError:
                    continue
        except OSError:
            pass
        return None

    def _answer(self, event_fd):
        os.write(self.fd, struct.pack("=iI", event_fd, self.FAN_ALLOW))
        os.close(event_fd)

    def _serve(self):
        while not self._closing:
            if not select.select([self.fd], [], [], 0.2)[0]:
                continue
            try:
                data = os.read(self.fd, 4096)
            except OSError:
                return
            off = 0
            while off + self.EVENT.size <= len(data):
                length, _, _, _, _, event_fd, pid = self.EVENT.unpack_from(data, off)
                off += max(length, self.EVENT.size)
                if event_fd < 0:
                    continue
                if not self.held.is_set():
                    position = self._reader_position(pid)
                    if position is not None and position >= self.at:
                        self.position = position
                        self.held.set()
                        while not self._release.wait(0.2) and not self._closing:
                            pass
                self._answer(event_fd)

    def release(self):
        self._release.set()

    def close(self):
        if self.fd < 0:
            return
        self._release.set()
        self._closing = True
        self.thread.join(30)
        # Closing the group answers every read still waiting with "allow".
        os.close(self.fd)
        self.fd = -1


def top_windows(machine):
    """(class, caption) of the visible top-level windows of the machine."""
    # Output goes through a file: wine's services inherit a pipe and keep it open.
    out_file = machine.host("C:\\windows.txt")
    if out_file.exists():
        out_file.unlink()
    machine.wine(machine.tools + "\\tool_watch.exe", "--list", "C:\\windows.txt", timeout=60)
    out = []
    data = out_file.read_bytes() if out_file.exists() else b""
    for line in data.decode("utf-8", "replace").splitlines():
        cls, _, caption = line.partition("\t")
        out.append((cls, caption))
    return out


def wait_for(predicate, timeout=30, step=0.2):
    deadline = time.time() + limit(timeout)
    while time.time() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return predicate()
