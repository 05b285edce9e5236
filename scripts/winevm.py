"""scripts/wine-vm: a shell command inside a small x86_64 virtual machine
that executes 32-bit code, for machines whose kernel cannot.

The VM is QEMU with software emulation (TCG, no KVM) booting Debian's own
kernel (the linux-image package unpacked, not installed) with a busybox
initramfs. It mounts this machine's root file system read-only over 9p under
a tmpfs overlay, so it runs this machine's own wine, wine32 and wine64, and
the checkout read-write at the same path. /tmp inside is a fresh tmpfs.

Everything lives under build/vm/: the kernel, the initramfs, and one ext4
image per 32-bit Wine mode holding a ready template prefix (attached with
snapshot=on, so every run starts from it clean without a new wineboot).
They are made the first time and again when the kernel package, this file or
Wine changes. Root is needed only for apt-get.

  scripts/wine-vm [--timeout SECONDS] COMMAND...
  scripts/wine-vm --if-needed COMMAND...   directly, unless the Wine mode
                                           chosen needs 32-bit code this
                                           machine cannot execute
  scripts/wine-vm --setup                  only prepares build/vm/

The command runs in the current folder with this environment (less the
display and the temporary folder), as the same user; its output and exit
status come back. Errors of the VM itself exit with 125.
"""
import fcntl
import hashlib
import json
import os
import re
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "wine"))
import winearch  # noqa: E402

VM = ROOT / "build" / "vm"
KERNEL_DIR = VM / "kernel"
INITRAMFS = VM / "initramfs.cpio"
RUNS = VM / "runs"
# Where the guest mounts the prefix images; winebench finds its templates
# there through ORDOVAN_WINE_DIR.
GUEST_WINE_DIR = "/var/lib/ordovan-vm/wine"
VM_ERROR = 125
# Modules the guest needs, their dependencies found from the files.
MODULES = ["virtio_pci", "virtio_blk", "9pnet_virtio", "9p", "overlay", "crc32c_generic", "ext4"]
IMAGE_SIZE = "3G"
BOOT_TIMEOUT = 180

# The guest's /init (busybox sh). Kernel arguments: ordovan.root (the
# checkout), ordovan.run (this run's folder inside it), ordovan.images
# (how many prefix images are attached, as vda, vdb, ...).
INIT = r"""#!/bin/busybox sh
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
for m in $(cat /modules.order); do insmod /modules/$m.ko || echo "init: insmod $m failed"; done
arg() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p" /proc/cmdline; }
ROOTDIR=$(arg ordovan.root)
RUNDIR=$(arg ordovan.run)
IMAGES=$(arg ordovan.images)
fail() { echo "init: $*"; echo "$*" > /vmerror 2>/dev/null; poweroff -f; }
mkdir -p /lower /rw /newroot
mount -t 9p -o trans=virtio,version=9p2000.L,ro,cache=loose,msize=512000 hostroot /lower || fail "no host root"
mount -t tmpfs -o mode=755 rw /rw
mkdir -p /rw/upper /rw/work
mount -t overlay overlay -o lowerdir=/lower,upperdir=/rw/upper,workdir=/rw/work /newroot || fail "no overlay"
R=/newroot
mount -t proc proc $R/proc
mount -t sysfs sys $R/sys
mount -t devtmpfs dev $R/dev
mkdir -p $R/dev/pts $R/dev/shm
mount -t devpts devpts $R/dev/pts
mount -t tmpfs -o mode=1777 shm $R/dev/shm
mount -t tmpfs -o mode=1777 tmp $R/tmp
mount -t tmpfs -o mode=755 run $R/run
mkdir -p $R$ROOTDIR
mount -t 9p -o trans=virtio,version=9p2000.L,cache=mmap,msize=512000 checkout $R$ROOTDIR || fail "no checkout"
i=0
for d in a b c d; do
  [ $i -lt "$IMAGES" ] || break
  name=$(sed -n "$((i+1))p" $R$RUNDIR/images)
  mkdir -p $R/var/lib/ordovan-vm/img-$name $R/var/lib/ordovan-vm/wine/template-$name
  mount -t ext4 /dev/vd$d $R/var/lib/ordovan-vm/img-$name || fail "no image $name"
  mkdir -p $R/var/lib/ordovan-vm/img-$name/template
  mount --bind $R/var/lib/ordovan-vm/img-$name/template $R/var/lib/ordovan-vm/wine/template-$name
  i=$((i+1))
done
echo booted > $R$RUNDIR/booted
chroot $R /bin/bash $ROOTDIR/scripts/winevm-guest $RUNDIR
sync
poweroff -f
"""


class VmError(Exception):
    pass


def say(text):
    print(f"wine-vm: {text}", file=sys.stderr, flush=True)


# ---------------------------------------------------------------- packages
def have_package(name):
    r = subprocess.run(["dpkg-query", "-W", "-f=${Status}", name], capture_output=True, text=True)
    return "install ok installed" in r.stdout


def package_version(name):
    r = subprocess.run(["dpkg-query", "-W", "-f=${Version}", name], capture_output=True, text=True)
    return r.stdout.strip() if r.returncode == 0 else ""


def ensure_packages():
    """qemu and a static busybox, from Debian (apt-get, as root)."""
    missing = [p for p in ("qemu-system-x86", "busybox-static", "e2fsprogs") if not have_package(p)]
    if not missing:
        return
    if os.geteuid() != 0:
        raise VmError(f"missing Debian packages {' '.join(missing)}: run scripts/setup as root")
    say(f"installing {' '.join(missing)}")
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    r = subprocess.run(["apt-get", "install", "-y", "-qq", "--no-install-recommends", *missing],
                       env=env, stdout=subprocess.DEVNULL, timeout=900)
    if r.returncode != 0:
        subprocess.run(["apt-get", "update", "-qq"], env=env, timeout=600)
        r = subprocess.run(["apt-get", "install", "-y", "-qq", "--no-install-recommends", *missing],
                           env=env, stdout=subprocess.DEVNULL, timeout=900)
        if r.returncode != 0:
            raise VmError(f"apt-get could not install {' '.join(missing)}")


def kernel_package():
    """Debian's current amd64 kernel package (what linux-image-amd64 depends on)."""
    for attempt in range(2):
        r = subprocess.run(["apt-cache", "depends", "linux-image-amd64"], capture_output=True,
                           text=True, timeout=120)
        m = re.search(r"Depends: (linux-image-[^\s]+)", r.stdout)
        if m:
            return m.group(1)
        if attempt == 0 and os.geteuid() == 0:
            subprocess.run(["apt-get", "update", "-qq"], timeout=600,
                           env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
    raise VmError("apt-cache knows no linux-image-amd64 (run apt-get update as root)")


# ---------------------------------------------------------------- kernel and initramfs
def ensure_kernel():
    """build/vm/kernel: the kernel package unpacked (downloaded, not installed)."""
    stamp = KERNEL_DIR / "package"
    if stamp.exists() and (KERNEL_DIR / "vmlinuz").exists():
        return stamp.read_text()
    name = kernel_package()
    say(f"fetching {name} (unpacked under build/vm, not installed)")
    if KERNEL_DIR.exists():
        shutil.rmtree(KERNEL_DIR)
    dl = VM / "download"
    shutil.rmtree(dl, ignore_errors=True)
    dl.mkdir(parents=True)
    r = subprocess.run(["apt-get", "download", "-q", name], cwd=dl, timeout=900,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    debs = list(dl.glob("*.deb"))
    if r.returncode != 0 or not debs:
        raise VmError(f"apt-get download {name} failed: {r.stderr.strip()[-500:]}")
    unpacked = VM / "kernel.new"
    shutil.rmtree(unpacked, ignore_errors=True)
    subprocess.run(["dpkg-deb", "-x", str(debs[0]), str(unpacked)], check=True, timeout=300)
    vmlinuz = next(unpacked.glob("boot/vmlinuz-*"))
    moddir = next(unpacked.glob("lib/modules/*"))
    unpacked.joinpath("vmlinuz").symlink_to(vmlinuz.relative_to(unpacked))
    unpacked.joinpath("modules").symlink_to(moddir.relative_to(unpacked))
    unpacked.joinpath("package").write_text(debs[0].name)
    unpacked.rename(KERNEL_DIR)
    shutil.rmtree(dl, ignore_errors=True)
    return debs[0].name


def module_info(ko):
    """(name, [dependencies]) from a module's .modinfo section."""
    data = ko.read_bytes()
    if data[:4] != b"\x7fELF" or data[4] != 2:
        raise VmError(f"{ko} is not a 64-bit ELF module")
    shoff, = struct.unpack_from("<Q", data, 0x28)
    shentsize, shnum, shstrndx = struct.unpack_from("<HHH", data, 0x3A)
    sections = [struct.unpack_from("<IIQQQQ", data, shoff + i * shentsize) for i in range(shnum)]
    strtab = sections[shstrndx]
    def sname(s):
        start = strtab[4] + s[0]
        return data[start:data.index(b"\0", start)].decode()
    for s in sections:
        if sname(s) == ".modinfo":
            info = data[s[4]:s[4] + s[5]].split(b"\0")
            fields = dict(x.decode(errors="replace").split("=", 1) for x in info if b"=" in x)
            deps = [d for d in fields.get("depends", "").split(",") if d]
            return fields.get("name", ko.stem), deps
    return ko.stem, []


def module_order(moddir):
    """MODULES and what they need, dependencies first: [(name, path)]."""
    by_name = {}
    for ko in moddir.rglob("*.ko"):
        by_name.setdefault(ko.stem.replace("-", "_"), ko)
    order, seen = [], set()
    def visit(name):
        key = name.replace("-", "_")
        if key in seen:
            return
        seen.add(key)
        ko = by_name.get(key)
        if ko is None:
            raise VmError(f"the kernel package has no module {name}")
        for dep in module_info(ko)[1]:
            visit(dep)
        order.append((key, ko))
    for m in MODULES:
        visit(m)
    return order


def cpio_newc(entries):
    """A newc cpio archive of (path, mode, data or symlink target) entries."""
    out = bytearray()
    def add(name, mode, data, ino):
        name_b = name.encode() + b"\0"
        hdr = "070701" + "".join(f"{v:08X}" for v in (
            ino, mode, 0, 0, 1, 0, len(data), 0, 0, 0, 0, len(name_b), 0))
        out.extend(hdr.encode() + name_b)
        out.extend(b"\0" * (-len(out) % 4))
        out.extend(data)
        out.extend(b"\0" * (-len(out) % 4))
    for ino, (name, mode, data) in enumerate(entries, start=1):
        add(name, mode, data, ino)
    add("TRAILER!!!", 0, b"", 0)
    return bytes(out)


def static_elf(path):
    data = Path(path).read_bytes()[:4096]
    if data[:4] != b"\x7fELF":
        return False
    phoff, = struct.unpack_from("<Q", data, 0x20)
    phentsize, phnum = struct.unpack_from("<HH", data, 0x36)
    for i in range(phnum):
        if struct.unpack_from("<I", data, phoff + i * phentsize)[0] == 3:  # PT_INTERP
            return False
    return True


def ensure_initramfs(kernel_name):
    key = hashlib.sha256((kernel_name + INIT + "\n".join(MODULES)).encode()).hexdigest()
    stamp = VM / "initramfs.stamp"
    if INITRAMFS.exists() and stamp.exists() and stamp.read_text() == key:
        return
    busybox = Path("/bin/busybox")
    if not busybox.exists() or not static_elf(busybox):
        raise VmError("/bin/busybox is missing or not static: install busybox-static")
    say("making the initramfs")
    order = module_order((KERNEL_DIR / "modules").resolve())
    entries = [(d, 0o40755, b"") for d in ("bin", "proc", "sys", "dev", "modules")]
    entries.append(("bin/busybox", 0o100755, busybox.read_bytes()))
    entries.append(("init", 0o100755, INIT.encode()))
    entries.append(("modules.order", 0o100644, "\n".join(n for n, _ in order).encode() + b"\n"))
    for name, ko in order:
        entries.append((f"modules/{name}.ko", 0o100644, ko.read_bytes()))
    tmp = INITRAMFS.with_suffix(".new")
    tmp.write_bytes(cpio_newc(entries))
    tmp.rename(INITRAMFS)
    stamp.write_text(key)


# ---------------------------------------------------------------- the VM
def vm_cpus(side_by_side=1):
    """Virtual CPUs for each of side_by_side VMs: the host's cores shared out
    among them (ORDOVAN_VM_CPUS overrides). More virtual CPUs than cores
    makes TCG slower, not faster: two VMs of two CPUs each on two cores ran
    the smoke in 500 s, of one CPU each in 250 s."""
    if os.environ.get("ORDOVAN_VM_CPUS"):
        return int(os.environ["ORDOVAN_VM_CPUS"])
    return max(1, min(4, (os.cpu_count() or 1) // side_by_side))


def qemu_command(run_dir, images, snapshot=True, memory=None, cpus=None):
    cpus = cpus or vm_cpus()
    memory = memory or os.environ.get("ORDOVAN_VM_MEMORY", "3072")
    cmdline = " ".join([
        "console=ttyS0", "panic=-1", "quiet", "loglevel=4", "rdinit=/init",
        f"ordovan.root={ROOT}", f"ordovan.run={run_dir}", f"ordovan.images={len(images)}"])
    cmd = [
        "qemu-system-x86_64", "-nodefaults", "-no-user-config", "-display", "none",
        "-machine", "q35", "-accel", "tcg,thread=multi",
        # QEMU 7.2's TCG reads the stack of a 32-bit iret as a supervisor
        # access: with SMAP the guest kernel kills every 32-bit process.
        "-cpu", "max,-smap", "-smp", str(cpus), "-m", str(memory),
        "-no-reboot", "-nic", "none", "-rtc", "base=utc",
        "-serial", f"file:{run_dir}/console.log", "-monitor", "none",
        "-kernel", str(KERNEL_DIR / "vmlinuz"), "-initrd", str(INITRAMFS), "-append", cmdline,
        "-fsdev", "local,id=hostroot,path=/,security_model=none,readonly=on,multidevs=remap",
        "-device", "virtio-9p-pci,fsdev=hostroot,mount_tag=hostroot",
        "-fsdev", f"local,id=checkout,path={ROOT},security_model=none,multidevs=remap",
        "-device", "virtio-9p-pci,fsdev=checkout,mount_tag=checkout",
    ]
    for img in images:
        drive = f"file={img},format=raw,if=virtio,cache=unsafe"
        cmd += ["-drive", drive + (",snapshot=on" if snapshot else "")]
    return cmd


def _die_with_parent():
    # The VM ends with the process that started it (ctest's time-out kills us).
    try:
        import ctypes
        ctypes.CDLL("libc.so.6").prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    except OSError:
        pass


GUEST_ENV_DROP = {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "TMPDIR", "TMP", "TEMP",
                  "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "SSH_AUTH_SOCK", "WINEPREFIX",
                  "WINESERVER"}


def run_in_vm(command, cwd, timeout, images=(), image_names=(), snapshot=True, env=None,
              stream=True, cpus=None):
    """Runs a shell command line in the VM; returns its exit status."""
    RUNS.mkdir(parents=True, exist_ok=True)
    run_dir = Path(tempfile.mkdtemp(prefix="run-", dir=RUNS))
    try:
        env = dict(os.environ if env is None else env)
        for k in GUEST_ENV_DROP:
            env.pop(k, None)
        env["ORDOVAN_IN_VM"] = "1"
        env.setdefault("PYTHONUNBUFFERED", "1")  # the output streams back as it comes
        env["ORDOVAN_WINE_DIR"] = GUEST_WINE_DIR
        (run_dir / "env").write_bytes(b"".join(f"{k}={v}".encode() + b"\0" for k, v in env.items()
                                               if "\0" not in k + v))
        (run_dir / "cwd").write_text(str(cwd))
        (run_dir / "command").write_text(command)
        (run_dir / "user").write_text(f"{os.getuid()} {os.getgid()}")
        (run_dir / "images").write_text("".join(n + "\n" for n in image_names))
        for name in ("out", "err"):
            (run_dir / name).write_bytes(b"")
        return _boot(run_dir, qemu_command(run_dir, list(images), snapshot, cpus=cpus), timeout,
                     stream)
    finally:
        if not os.environ.get("ORDOVAN_VM_KEEP"):
            shutil.rmtree(run_dir, ignore_errors=True)


def _boot(run_dir, cmd, timeout, stream):
    outs = [(run_dir / "out", sys.stdout.buffer, 0), (run_dir / "err", sys.stderr.buffer, 0)]
    proc = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=open(run_dir / "qemu.log", "wb"), preexec_fn=_die_with_parent)
    def forward(final=False):
        for i, (path, sink, pos) in enumerate(outs):
            try:
                with open(path, "rb") as f:
                    f.seek(pos)
                    data = f.read()
            except OSError:
                continue
            if data:
                if stream or final:
                    sink.write(data)
                    sink.flush()
                outs[i] = (path, sink, pos + len(data))
    start = time.time()
    old = {s: signal.signal(s, lambda *_: (_ for _ in ()).throw(KeyboardInterrupt()))
           for s in (signal.SIGTERM, signal.SIGHUP)}
    try:
        while proc.poll() is None:
            time.sleep(0.2)
            forward()
            elapsed = time.time() - start
            if elapsed > BOOT_TIMEOUT and not (run_dir / "booted").exists():
                raise VmError(f"the VM did not boot within {BOOT_TIMEOUT} s")
            if elapsed > timeout:
                raise VmError(f"the command did not end within {timeout} s")
        forward(final=True)
    except (VmError, KeyboardInterrupt) as e:
        proc.kill()
        proc.wait()
        forward(final=True)
        if isinstance(e, KeyboardInterrupt):
            raise
        _explain(run_dir)
        raise
    finally:
        for s, h in old.items():
            signal.signal(s, h)
    rc_file = run_dir / "rc"
    if not rc_file.exists():
        _explain(run_dir)
        raise VmError(f"the VM ended (qemu status {proc.returncode}) without the command's status")
    return int(rc_file.read_text().strip() or VM_ERROR)


def _explain(run_dir):
    for name in ("qemu.log", "console.log"):
        p = run_dir / name
        if p.exists():
            text = p.read_text(errors="replace").strip().splitlines()[-25:]
            if text:
                say(f"--- last lines of {name}")
                for line in text:
                    print("    " + line, file=sys.stderr)


# ---------------------------------------------------------------- prefix images
def wine_versions():
    return " ".join(f"{p}={package_version(p)}" for p in
                    ("wine", "wine32:i386", "wine64", "libwine:i386", "libwine:amd64"))


def image_path(mode):
    return VM / f"prefix-{mode}.img"


def image_key(mode):
    # The template's recipe lives in winebench; a change there or in Wine
    # makes the image anew.
    bench = (ROOT / "tests" / "wine" / "winebench.py").read_bytes()
    recipe = bench[bench.index(b"TEMPLATE_REG"):bench.index(b"class Result")]
    return hashlib.sha256(mode.encode() + recipe + wine_versions().encode()).hexdigest()


# The guest makes the template exactly as the bench would, at the place
# where the new image is mounted.
MAKE_TEMPLATE = ("python3 -c 'import sys; sys.path.insert(0, \"tests/wine\"); import winebench as wb; "
                 "x = wb.XServer(); wb.ensure_template(x.display); x.stop()'")


def image_ready(mode):
    img, stamp = image_path(mode), image_path(mode).with_suffix(".stamp")
    return img.exists() and stamp.exists() and stamp.read_text() == image_key(mode)


def make_image(mode, cpus=None):
    """A new prefix image for the mode: a wineboot inside the VM."""
    start = time.time()
    img = image_path(mode)
    tmp = img.with_suffix(".new")
    tmp.unlink(missing_ok=True)
    subprocess.run(["mkfs.ext4", "-q", "-F", "-O", "^has_journal",
                    "-E", f"root_owner={os.getuid()}:{os.getgid()}", str(tmp), IMAGE_SIZE],
                   check=True, timeout=300, stdout=subprocess.DEVNULL)
    env = dict(os.environ, ORDOVAN_WINE_ARCH=mode)
    rc = run_in_vm(MAKE_TEMPLATE, ROOT, 3600, images=[tmp], image_names=[mode], snapshot=False,
                   env=env, cpus=cpus)
    if rc != 0:
        tmp.unlink(missing_ok=True)
        raise VmError(f"making the {mode} prefix image failed (status {rc})")
    tmp.rename(img)
    img.with_suffix(".stamp").write_text(image_key(mode))
    say(f"{mode} prefix image ready in {time.time() - start:.0f} s")


def ensure_images(modes):
    """The prefix images of the modes, made anew where Wine or the recipe
    changed. Two are made side by side, each in a VM of its own: one
    wineboot alone leaves the host's cores mostly idle."""
    stale = [m for m in modes if not image_ready(m)]
    if len(stale) == 1:
        say(f"making the {stale[0]} prefix image (a wineboot inside the VM, several minutes)")
        make_image(stale[0])
    elif stale:
        say(f"making the {' and '.join(stale)} prefix images side by side (a wineboot inside "
            "a VM each, a few minutes)")
        env = dict(os.environ, ORDOVAN_VM_CPUS=str(vm_cpus(len(stale))))
        procs = [(m, subprocess.Popen([sys.executable, __file__, "--make-image", m], env=env,
                                      preexec_fn=_die_with_parent)) for m in stale]
        failed = [m for m, p in procs if p.wait() != 0]
        if failed:
            raise VmError(f"making the {' and '.join(failed)} prefix image failed")
    return [image_path(m) for m in modes]


# ---------------------------------------------------------------- main
def setup():
    """Everything under build/vm/, under a lock; returns the images to attach."""
    VM.mkdir(parents=True, exist_ok=True)
    with open(VM / "setup.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        ensure_packages()
        kernel = ensure_kernel()
        ensure_initramfs(kernel)
        modes = ("x86", "wow64")
        return list(zip(modes, ensure_images(modes)))


def main(argv):
    timeout = int(os.environ.get("ORDOVAN_VM_TIMEOUT", "5400"))
    if_needed = False
    while argv and argv[0].startswith("--"):
        opt = argv.pop(0)
        if opt == "--timeout":
            timeout = int(argv.pop(0))
        elif opt == "--if-needed":
            if_needed = True
        elif opt == "--setup":
            argv = []
            try:
                setup()
            except VmError as e:
                say(f"error: {e}")
                return VM_ERROR
            return 0
        elif opt == "--make-image":
            # one image, for ensure_images (its caller holds the set-up lock)
            try:
                make_image(argv[0])
            except VmError as e:
                say(f"error: {e}")
                return VM_ERROR
            return 0
        elif opt == "--":
            break
        else:
            say(f"unknown option {opt}")
            return 2
    if not argv:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    direct = os.environ.get("ORDOVAN_IN_VM") or winearch.can_run_i386() or (
        if_needed and not winearch.needs_vm())
    if direct:
        # This machine executes 32-bit code itself (or we are in the VM).
        os.execvp(argv[0], argv)
    if " " in str(ROOT) or "\t" in str(ROOT):
        say(f"the checkout's path must not hold blanks: {ROOT}")
        return VM_ERROR
    try:
        images = setup()
        command = " ".join(shlex.quote(a) for a in argv)
        return run_in_vm(command, Path.cwd(), timeout, images=[p for _, p in images],
                         image_names=[m for m, _ in images])
    except VmError as e:
        say(f"error: {e}")
        return VM_ERROR
    except KeyboardInterrupt:
        return 130


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
