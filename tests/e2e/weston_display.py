"""A Wayland desktop for a test: Debian's weston on its headless backend, with or without
XWayland, in a runtime folder of its own.

Weston starts XWayland on the first free X display when the first X client connects (the
display's lock file makes the choice safe beside other X servers) and says which display in
its log. It needs /tmp/.X11-unix, which X servers make and a machine without one running may
lack.
"""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

SOCKET = "wayland-velmora"


class WestonError(Exception):
    """Weston did not start."""


class Weston:
    def __init__(self, xwayland, width=1280, height=1024):
        self.runtime = tempfile.mkdtemp(prefix="velmora-weston-")
        self.log = os.path.join(self.runtime, "weston.log")
        if xwayland and not os.path.isdir("/tmp/.X11-unix"):
            os.makedirs("/tmp/.X11-unix", exist_ok=True)
            os.chmod("/tmp/.X11-unix", 0o1777)
        command = ["weston", "--backend=headless-backend.so", "--socket=" + SOCKET,
                   "--width=%d" % width, "--height=%d" % height, "--idle-time=0",
                   "--log=" + self.log]
        if xwayland:
            command.append("--xwayland")
        # Its own process group: XWayland and the shell's clients end with it.
        self.process = subprocess.Popen(
            command, env=dict(os.environ, XDG_RUNTIME_DIR=self.runtime),
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        try:
            self.display = self._wait_until_ready(xwayland)
        except WestonError:
            self.stop()
            raise

    def _wait_until_ready(self, xwayland):
        socket = os.path.join(self.runtime, SOCKET)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise WestonError("weston ended: " + self.log_text())
            display = None
            if xwayland:
                found = re.search(r"xserver listening on display (:\d+)", self.log_text())
                display = found.group(1) if found else None
            if os.path.exists(socket) and (display or not xwayland):
                return display
            time.sleep(0.05)
        raise WestonError("weston did not start: " + self.log_text())

    def log_text(self):
        try:
            with open(self.log, errors="replace") as log:
                return log.read()
        except OSError:
            return ""

    def environment(self):
        """What a client of this desktop finds in its environment."""
        environment = {"WAYLAND_DISPLAY": SOCKET, "XDG_RUNTIME_DIR": self.runtime,
                       "XDG_SESSION_TYPE": "wayland"}
        if self.display:
            environment["DISPLAY"] = self.display
        return environment

    def stop(self):
        try:
            os.killpg(self.process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        shutil.rmtree(self.runtime, ignore_errors=True)
