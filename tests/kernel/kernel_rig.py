#!/usr/bin/env python3
"""Boots Debian 12's own kernel under qemu with an initramfs made here, and runs a guest script
of checks against /dev/lirc0 of rc-loopback with the command-line program and v4l-utils' ir-ctl
and ir-keytable as the independent side.

Everything the guest holds comes from Debian packages fetched with `apt-get download` into a
cache outside the source tree ($VELMORA_KERNEL_CACHE, else ~/.cache/velmora-kernel-test) and
unpacked there with `dpkg-deb -x`: nothing is installed on the host, no /boot is touched.

The guest prints "velmora-check: PASS|FAIL NAME [why]" lines and its own table lines
("velmora-row: ..."); this side turns the failures named in the expected-failure list into
XFAIL, reports an unexpected pass loudly as XPASS (without failing), and exits non-zero for any
other failure or a guest that did not finish.

Usage: kernel_rig.py --cli PROGRAM --guest SCRIPT [--expected-failures FILE] [--timeout S]
"""

import argparse
import ctypes
import glob
import os
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time

PACKAGES = [
    "linux-image-amd64",  # the metapackage: names the kernel of the day
    "busybox-static",
    "v4l-utils",
    "ir-keytable",
    # what ir-ctl and ir-keytable link to beyond the C and C++ libraries
    "libv4l-0",
    "libv4l2rds0",
    "libbpf1",
    "libelf1",
]
ARCH_LIBS = "usr/lib/x86_64-linux-gnu"
GUEST_UP = "velmora-guest: up"
GUEST_DONE = "velmora-guest: done"


def log(text):
    print(f"kernel-rig: {text}", flush=True)


def cache_folder():
    folder = os.environ.get("VELMORA_KERNEL_CACHE") or os.path.expanduser(
        "~/.cache/velmora-kernel-test")
    os.makedirs(os.path.join(folder, "debs"), exist_ok=True)
    return folder


def deb_of(debs, package):
    found = sorted(glob.glob(os.path.join(debs, f"{package}_*.deb")))
    return found[-1] if found else None


def download(debs, packages):
    missing = [p for p in packages if not deb_of(debs, p)]
    if not missing:
        return
    log("fetching " + " ".join(missing))
    command = ["apt-get", "download", "-q"] + missing
    if subprocess.run(command, cwd=debs).returncode != 0:
        # A machine whose package lists are old or missing.
        subprocess.run(["apt-get", "update", "-q"], check=True)
        subprocess.run(command, cwd=debs, check=True)


def unpacked(cache, deb):
    """The deb's files, unpacked once into the cache."""
    target = os.path.join(cache, "unpacked", os.path.basename(deb)[:-4])
    if not os.path.exists(os.path.join(target, ".done")):
        shutil.rmtree(target, ignore_errors=True)
        os.makedirs(target)
        subprocess.run(["dpkg-deb", "-x", deb, target], check=True)
        open(os.path.join(target, ".done"), "w").close()
    return target


def fetch(cache):
    debs = os.path.join(cache, "debs")
    download(debs, PACKAGES)
    meta = deb_of(debs, "linux-image-amd64")
    depends = subprocess.run(["dpkg-deb", "-f", meta, "Depends"], check=True,
                             capture_output=True, text=True).stdout
    kernel = re.search(r"(linux-image-[0-9][^ ,]*-amd64)", depends).group(1)
    download(debs, [kernel])
    trees = {p: unpacked(cache, deb_of(debs, p)) for p in PACKAGES[1:] + [kernel]}
    return trees, kernel


def libraries(program, library_path):
    """Every library the dynamic linker loads for `program`, resolved on this machine."""
    env = dict(os.environ, LD_LIBRARY_PATH=":".join(library_path))
    out = subprocess.run(["ldd", program], check=True, capture_output=True, text=True,
                         env=env).stdout
    found = []
    for line in out.splitlines():
        if "not found" in line:
            raise SystemExit(f"kernel-rig: {program}: {line.strip()}")
        match = re.search(r"(/\S+)", line.split("=>")[-1])
        if match:
            found.append(match.group(1))
    return found


def rc5_frame(address, command, toggle):
    """An RC-5 frame as ir-ctl sends it from a file: Manchester bits of 889 us halves, a one a
    space then a pulse. ir-ctl's own encoder has no toggle to set."""
    bits = [1, 1, toggle] + [(address >> i) & 1 for i in range(4, -1, -1)] + \
        [(command >> i) & 1 for i in range(5, -1, -1)]
    halves = []
    for bit in bits:
        halves += ["space", "pulse"] if bit else ["pulse", "space"]
    runs = []
    for half in halves:
        if runs and runs[-1][0] == half:
            runs[-1][1] += 889
        else:
            runs.append([half, 889])
    if runs[0][0] == "space":
        runs.pop(0)
    if runs[-1][0] == "space":
        runs.pop()
    return "".join(f"{kind} {length}\n" for kind, length in runs)


def xmp_frame(subaddress, oem, device, command, toggle):
    """An XMP frame as ir-ctl sends it from a file (ir-ctl has no XMP encoder): each nibble a
    210 us pulse and a space of 760 us and 136 us a step, two halves of eight 13.8 ms apart,
    each half's nibbles adding up to a multiple of 16 by its second."""
    def half(nibbles):
        nibbles[1] = -sum(nibbles) % 16
        return "".join(f"pulse 210\nspace {760 + 136 * n}\n" for n in nibbles) + "pulse 210\n"
    first = half([subaddress >> 4, 0, subaddress & 15, 15, oem >> 4, oem & 15, device >> 4,
                  device & 15])
    second = half([subaddress >> 4, 0, toggle, subaddress & 15, command >> 12,
                   (command >> 8) & 15, (command >> 4) & 15, command & 15])
    return first + "space 13800\n" + second


def nec_frame(scancode):
    """An NEC frame of a 16-bit scancode (address, command) at its nominal timing, as lines of
    ir-ctl's file: the address, the command and their complements, least significant bit first."""
    address, command = scancode >> 8, scancode & 0xFF
    lines = ["pulse 9000", "space 4500"]
    for byte in (address, address ^ 0xFF, command, command ^ 0xFF):
        for i in range(8):
            lines += ["pulse 560", "space 1690" if (byte >> i) & 1 else "space 560"]
    lines.append("pulse 560")
    return lines


# Two-part codes (a prefix every input sends, then the input's own code, 25 ms apart) sent from
# one file: one sending, as a remote's one press. Separate sendings would each end in the
# loopback's time-out and arrive as two presses.
TWO_PARTS = [(0x5AA5, 0x5A1C), (0x5AA5, 0x5A1D)]


def two_part_message(prefix, code):
    return "\n".join(nec_frame(prefix) + ["space 25000"] + nec_frame(code)) + "\n"


def put(root, source, target=None):
    target = os.path.join(root, (target or source).lstrip("/"))
    os.makedirs(os.path.dirname(target), exist_ok=True)
    shutil.copy2(os.path.realpath(source), target)
    return target


def guest_tree(root, trees, kernel, cli, guest, extras):
    image = trees[kernel]
    release = kernel[len("linux-image-"):]
    for folder in ("bin", "sbin", "dev", "proc", "sys", "tmp", "etc", "run", "work", "modules"):
        os.makedirs(os.path.join(root, folder), exist_ok=True)
    put(root, os.path.join(trees["busybox-static"], "bin/busybox"), "/bin/busybox")
    rc = os.path.join(image, "lib/modules", release, "kernel/drivers/media/rc")
    for module in ["rc-core.ko", "rc-loopback.ko"] + sorted(
            os.path.basename(m) for m in glob.glob(os.path.join(rc, "ir-*-decoder.ko"))):
        put(root, os.path.join(rc, module), "/modules/" + module)
    # ir-keytable finds the receiver through its input device's event node.
    put(root, os.path.join(image, "lib/modules", release, "kernel/drivers/input/evdev.ko"),
        "/modules/evdev.ko")
    lib_path = [os.path.join(t, ARCH_LIBS) for t in trees.values()]
    programs = [(cli, "/usr/bin/velmora-remote-cli")]
    for tool in ("ir-ctl", "ir-keytable"):
        owner = trees["v4l-utils"] if tool == "ir-ctl" else trees["ir-keytable"]
        programs.append((os.path.join(owner, "usr/bin", tool), "/usr/bin/" + tool))
    for source, target in programs:
        put(root, source, target)
        for library in libraries(source, lib_path):
            # The guest finds each library where this machine's linker would.
            name = library
            for tree in trees.values():
                if library.startswith(tree + "/"):
                    name = library[len(tree):]
            put(root, library, name)
    # The judge's lines as they come: ir-keytable writes to a file through stdio's buffer.
    put(root, "/usr/libexec/coreutils/libstdbuf.so")
    # CP932 through iconv: glibc loads its converters at run time.
    gconv = "/" + ARCH_LIBS + "/gconv"
    for name in ("gconv-modules", "gconv-modules.cache", "CP932.so", "SJIS.so", "IBM943.so"):
        if os.path.exists(os.path.join(gconv, name)):
            put(root, os.path.join(gconv, name))
    for conf in glob.glob(gconv + "/gconv-modules.d/*"):
        put(root, conf)
    with open(os.path.join(root, "etc/passwd"), "w") as f:
        f.write("root:x:0:0:root:/root:/bin/sh\ntester:x:1000:1000:tester:/tmp:/bin/sh\n")
    with open(os.path.join(root, "etc/group"), "w") as f:
        f.write("root:x:0:\nvideo:x:44:\ntester:x:1000:\n")
    put(root, guest, "/work/checks.sh")
    with open(os.path.join(root, "work/rc5-toggle.txt"), "w") as f:
        f.write(rc5_frame(0x01, 0x10, 1))
    # The kernel's scancode 0x1e0f0b27: device, subaddress, command.
    with open(os.path.join(root, "work/xmp.txt"), "w") as f:
        f.write(xmp_frame(0x0F, 0x44, 0x1E, 0x0B27, 0))
    with open(os.path.join(root, "work/xmp-held.txt"), "w") as f:
        f.write(xmp_frame(0x0F, 0x44, 0x1E, 0x0B27, 0))
        for _ in range(2):
            f.write("space 50000\n" + xmp_frame(0x0F, 0x44, 0x1E, 0x0B27, 8))
    for prefix, code in TWO_PARTS:
        with open(os.path.join(root, f"work/two-part-{prefix:#x}:{code:#x}.txt"), "w") as f:
            f.write(two_part_message(prefix, code))
    for extra in extras:
        put(root, extra, "/work/" + os.path.basename(extra))
    init = os.path.join(root, "init")
    with open(init, "w") as f:
        f.write(INIT)
    os.chmod(init, 0o755)
    return os.path.join(image, "boot", "vmlinuz-" + release)


INIT = r"""#!/bin/busybox sh
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t tmpfs tmpfs /tmp
echo "velmora-guest: up"
export PATH=/bin:/usr/bin LANG=C HOME=/tmp
export LD_LIBRARY_PATH=/lib/x86_64-linux-gnu:/usr/lib/x86_64-linux-gnu
cd /work
sh /work/checks.sh 2>&1
echo "velmora-guest: done"
poweroff -f
"""


def write_cpio(root, target):
    """The tree as an uncompressed newc archive: the kernel unpacks it without a decompressor,
    which software emulation would spend seconds on."""
    inode = 1

    def entry(out, name, info, data):
        nonlocal inode
        fields = [inode, info.st_mode, 0, 0, 1, 0, len(data), 0, 0, 0, 0, len(name) + 1, 0]
        inode += 1
        out.write(b"070701" + b"".join(b"%08X" % v for v in fields))
        out.write(name.encode() + b"\0")
        out.write(b"\0" * ((4 - (110 + len(name) + 1) % 4) % 4))
        out.write(data)
        out.write(b"\0" * ((4 - len(data) % 4) % 4))

    with open(target, "wb") as out:
        for folder, dirs, files in os.walk(root):
            dirs.sort()
            for name in sorted(dirs) + sorted(files):
                path = os.path.join(folder, name)
                relative = os.path.relpath(path, root)
                info = os.lstat(path)
                if stat.S_ISLNK(info.st_mode):
                    data = os.readlink(path).encode()
                elif stat.S_ISREG(info.st_mode):
                    with open(path, "rb") as f:
                        data = f.read()
                else:
                    data = b""
                entry(out, relative, info, data)
        entry(out, "TRAILER!!!", os.lstat(root), b"")


def die_with_parent():
    """The guest ends with this script, however it ends (a time-out of ctest kills it)."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def kvm_usable():
    return os.path.exists("/dev/kvm") and os.access("/dev/kvm", os.R_OK | os.W_OK)


class Guest:
    """One boot; its console lines are gathered as they come."""

    def __init__(self, kernel, initrd, accel):
        cores = max(1, min(2, os.cpu_count() or 1))
        command = ["qemu-system-x86_64", "-m", "768", "-smp", str(cores), "-display", "none",
                   "-monitor", "none", "-serial", "stdio", "-no-reboot", "-nodefaults",
                   "-kernel", kernel, "-initrd", initrd, "-append",
                   "console=ttyS0 quiet loglevel=3 panic=-1 rdinit=/init"]
        command += (["-accel", "kvm", "-cpu", "host"] if accel == "kvm" else
                    ["-accel", "tcg", "-cpu", "max"])
        self.accel = accel
        self.lines = []
        self.started = time.monotonic()
        self.up_at = None
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        preexec_fn=die_with_parent)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for raw in self.process.stdout:
            line = raw.decode("utf-8", "replace").rstrip("\r\n")
            if GUEST_UP in line and self.up_at is None:
                self.up_at = time.monotonic()
            self.lines.append(line)
            print(f"[{time.monotonic() - self.started:6.1f}] {line}", flush=True)

    def wait_up(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end and self.process.poll() is None:
            if self.up_at is not None:
                return True
            time.sleep(0.1)
        return self.up_at is not None

    def finish(self, seconds):
        try:
            self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            log(f"the guest did not finish within {seconds} s: stopped")
        self.stop()
        self.reader.join(timeout=5)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def boot(kernel, initrd, timeout):
    """KVM where it works (it may hang at boot on a machine that is itself virtual), else
    software emulation."""
    if kvm_usable():
        guest = Guest(kernel, initrd, "kvm")
        if guest.wait_up(8):
            return guest
        log("KVM did not bring the guest up within 8 s: software emulation instead")
        guest.stop()
    guest = Guest(kernel, initrd, "tcg")
    if not guest.wait_up(min(timeout, 180)):
        guest.stop()
    return guest


def judge(lines, expected_failures):
    counts = {"PASS": 0, "FAIL": 0, "XFAIL": 0, "XPASS": 0}
    seen = set()
    for line in lines:
        match = re.search(r"velmora-check: (PASS|FAIL) (\S+)(.*)", line)
        if not match:
            continue
        verdict, name, why = match.groups()
        seen.add(name)
        known = name in expected_failures
        if verdict == "FAIL" and known:
            verdict = "XFAIL"
            why += f"  (known: {expected_failures[name]})"
        elif verdict == "PASS" and known:
            verdict = "XPASS"
            why += "  (UNEXPECTED PASS: take it off the expected-failure list)"
        counts[verdict] += 1
        print(f"{verdict:5} {name}{why}", flush=True)
    for name in expected_failures:
        if name not in seen:
            print(f"note  {name}: on the expected-failure list but not run", flush=True)
    return counts


def read_expected_failures(path):
    """NAME  reason  lines; '#' starts a comment."""
    known = {}
    if path:
        with open(path) as f:
            for line in f:
                line = line.split("#", 1)[0].strip()
                if line:
                    name, _, reason = line.partition(" ")
                    known[name] = reason.strip()
    return known


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--guest", required=True)
    parser.add_argument("--extra", action="append", default=[])
    parser.add_argument("--expected-failures")
    parser.add_argument("--timeout", type=int, default=270)
    args = parser.parse_args()
    # A SIGTERM ends us through the finally clauses, which remove the initramfs.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    started = time.monotonic()
    cache = cache_folder()
    trees, kernel = fetch(cache)
    work = tempfile.mkdtemp(prefix="velmora-kernel-")
    try:
        vmlinuz = guest_tree(os.path.join(work, "root"), trees, kernel, os.path.abspath(args.cli),
                             args.guest, args.extra)
        initrd = os.path.join(work, "initrd.cpio")
        write_cpio(os.path.join(work, "root"), initrd)
        log(f"{kernel}, initramfs {os.path.getsize(initrd) >> 20} MiB, "
            f"ready in {time.monotonic() - started:.1f} s")
        guest = boot(vmlinuz, initrd, args.timeout)
        left = args.timeout - (time.monotonic() - started)
        guest.finish(max(10, left))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    done = any(GUEST_DONE in line for line in guest.lines)
    counts = judge(guest.lines, read_expected_failures(args.expected_failures))
    took = time.monotonic() - started
    up = (guest.up_at - guest.started) if guest.up_at else float("nan")
    log(f"{guest.accel}: console up after {up:.1f} s, all in {took:.1f} s wall time")
    if not done:
        log("the guest did not finish its checks")
    if counts["XPASS"]:
        log(f"{counts['XPASS']} UNEXPECTED PASS(ES): see XPASS above")
    print(f"{counts['PASS'] + counts['XPASS']} passed, {counts['FAIL']} failed, "
          f"{counts['XFAIL']} expected failures", flush=True)
    return 0 if done and counts["FAIL"] == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
