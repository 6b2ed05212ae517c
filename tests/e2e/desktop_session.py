"""The desktop program on a display of its own, with its peers, reached as a screen reader
reaches it.

`run(scenario)` starts Xvfb on a free display (with --wayland, weston: weston_display.py) and,
inside `dbus-run-session`, the accessibility bus, the recorder simulator, the infrared device
simulator, the viewer simulator and velmora-remote (with --demo: the accessibility bus and
`velmora-remote --demo`, which starts the simulators itself); then it calls
`scenario(desktop)` with a `Desktop` that finds the program's controls through AT-SPI, types
and clicks through XTest (xdotool), grabs the screen and talks to the simulators. Every
process it starts it stops again, also when the scenario fails; the exit status is the
scenario's.

Run it with Debian's /usr/bin/python3: pyatspi is a Debian package.
"""

import argparse
import glob
import os
import random
import select
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

INSIDE = "--inside-session"

# The command list's columns.
COLUMN_CATEGORY, COLUMN_MEMO, COLUMN_CAPTION, COLUMN_COMMAND = 0, 1, 2, 3
COLUMN_BEFORE_COMMAND, COLUMN_HASH = 4, 6


class Failure(Exception):
    """What the scenario expected and did not see."""


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="velmora-remote")
    parser.add_argument("--cli", required=True, help="velmora-remote-cli")
    # Not needed with --demo.
    parser.add_argument("--recorder-sim")
    parser.add_argument("--irdevice-sim")
    parser.add_argument("--viewer-sim")
    parser.add_argument("--demo", action="store_true",
                        help="start `velmora-remote --demo`, which starts the simulators itself")
    parser.add_argument("--wayland", choices=["xwayland", "no-x11"],
                        help="a Wayland desktop (weston) with XWayland or without any X server; "
                        "the program chooses its window system itself")
    parser.add_argument("--language", choices=["ja", "en"],
                        help="passed on to the program as its --language switch")
    parser.add_argument("--locale", metavar="LANG",
                        help="the program's locale (LANG, with LANGUAGE, LC_ALL and "
                        "LC_MESSAGES unset), for the language it chooses by itself")
    parser.add_argument("--output", help="a folder for what the scenario writes")
    parser.add_argument("--settings", action="append", default=[], metavar="KEY=VALUE",
                        help="a setting written before the program starts")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    parser.add_argument(INSIDE, action="store_true", help=argparse.SUPPRESS)
    return parser.parse_args(argv)


def run(scenario, argv=None):
    """Runs `scenario` on a new display inside a new D-Bus session; returns an exit code."""
    argv = sys.argv[1:] if argv is None else argv
    options = parse_arguments(argv)
    if options.inside_session:
        return Desktop(options).run(scenario)
    desktop, stop_display = start_display(options)
    try:
        env = dict(os.environ)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "DBUS_SESSION_BUS_ADDRESS"):
            env.pop(name, None)
        env.update(desktop)
        # Its own process group: whatever is left of the session after it ends goes with it.
        session = subprocess.Popen(
            ["dbus-run-session", "--", "/usr/bin/python3", "-B", os.path.abspath(sys.argv[0]),
             *argv, INSIDE], env=env, start_new_session=True)
        try:
            return session.wait(timeout=300)
        finally:
            stop_group(session)
    finally:
        stop_display()


def start_display(options):
    """The desktop the session runs on: its environment and a function that stops it."""
    if options.wayland:
        from weston_display import Weston, WestonError
        try:
            weston = Weston(xwayland=options.wayland == "xwayland")
        except WestonError as error:
            raise Failure(str(error)) from error
        return weston.environment(), weston.stop
    xvfb, display = start_xvfb()
    return {"DISPLAY": display}, lambda: stop_xvfb(xvfb)


def start_xvfb():
    """Xvfb on a display no other program uses, as ":N".

    Other programs on the machine start servers too; a display of their range could be taken
    between a look at its lock file and the server's start, so the number is drawn from a
    range of its own and a server that finds its display taken is tried again elsewhere."""
    for _ in range(20):
        number = random.randrange(200, 900)
        if os.path.exists("/tmp/.X%d-lock" % number):
            continue
        # The server tells on this pipe when it takes connections. It may write the number
        # and the line end apart, and a write to a closed pipe is fatal to it: the pipe stays
        # open as long as the server runs.
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", ":%d" % number, "-displayfd", str(write_end), "-screen", "0",
             "1280x1024x24", "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        xvfb.ready_pipe = read_end
        reported = b""
        deadline = time.monotonic() + 20
        while not reported.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([read_end], [], [], 1)
            chunk = os.read(read_end, 32) if ready else b""
            if ready and not chunk:
                break
            reported += chunk
        if reported.strip() == str(number).encode() and xvfb.poll() is None:
            return xvfb, ":%d" % number
        stop_xvfb(xvfb)
    raise Failure("Xvfb did not start")


def stop_xvfb(xvfb):
    xvfb.terminate()
    try:
        xvfb.wait(timeout=5)
    except subprocess.TimeoutExpired:
        xvfb.kill()
        xvfb.wait()
    os.close(xvfb.ready_pipe)


def stop_group(process):
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        try:
            os.killpg(process.pid, 0)
        except ProcessLookupError:
            return
        time.sleep(0.05)
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def wait_for(what, condition, timeout=10.0, interval=0.05):
    """Polls `condition` until it gives a true value, which it returns."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(interval)


class Desktop:
    """The program and its peers inside the session, and ways to reach them."""

    def __init__(self, options):
        self.options = options
        # None on a Wayland desktop without X11.
        self.display = os.environ.get("DISPLAY")
        self.processes = []
        self.folder = tempfile.mkdtemp(prefix="velmora-desktop-")
        self.settings_path = os.path.join(self.folder, "s.ini")
        self.program = None
        # What the program writes on its standard output and error.
        self.program_output = os.path.join(self.folder, "program.log")
        self.recorder_url = None
        self.device_socket = os.path.join(self.folder, "device.sock")
        self.pyatspi = None
        self.app = None

    # --- Processes -------------------------------------------------------------------

    def run(self, scenario):
        try:
            self.start()
            scenario(self)
            print("scenario passed")
            return 0
        except Failure as failure:
            print("FAILED: %s" % failure, file=sys.stderr)
            print("The program wrote:\n" + self.program_text(), file=sys.stderr)
            return 1
        finally:
            self.stop()
            if not self.options.keep:
                subprocess.run(["rm", "-rf", self.folder], check=False)

    def spawn(self, argv, **kwargs):
        process = subprocess.Popen(argv, **kwargs)
        self.processes.append(process)
        return process

    def start(self):
        self.spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        import pyatspi  # only here: it connects to the session's bus when imported
        self.pyatspi = pyatspi
        if self.options.demo:
            self.start_demo()
        else:
            self.start_with_peers()
        self.app = wait_for("the program on the accessibility bus", self.find_application,
                            timeout=20)
        self.window = wait_for("the main window", lambda: self.find(
            self.app, role=pyatspi.ROLE_FRAME, name="Velmora Remote", depth=1), timeout=20)

    def start_with_peers(self):
        recorder = self.spawn([self.options.recorder_sim, "--port", "0", "--quiet"],
                              stdout=subprocess.PIPE, text=True)
        line = read_line(recorder.stdout, "the recorder simulator")
        self.recorder_url = line.split("listening on ", 1)[1].strip()
        device = self.spawn([self.options.irdevice_sim, "--quiet", "--seed", "7", "--control",
                             self.device_socket], stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, text=True)
        terminal = read_line(device.stdout, "the device simulator").strip()
        if self.display:
            viewer = self.spawn([self.options.viewer_sim, "--display", self.display],
                                stdout=subprocess.PIPE, text=True)
            read_line(viewer.stdout, "the viewer simulator")

        settings = {"ControlAddress": self.recorder_url, "SerialDevice": terminal,
                    "EnableReceive": "1"}
        settings.update(dict(item.split("=", 1) for item in self.options.settings))
        for key, value in settings.items():
            self.cli("set", key, value)
        self.spawn_program([self.options.program, "--settings", self.settings_path,
                            *self.language_arguments()],
                           self.program_environment())

    def start_demo(self):
        """The demonstration makes its folder in the temporary folder, which is the session's
        own here: its settings file tells where its recorder listens."""
        self.spawn_program([self.options.program, "--demo", *self.language_arguments()],
                           dict(self.program_environment(), TMPDIR=self.folder))
        self.settings_path = wait_for("the demonstration's settings file", lambda: next(
            iter(glob.glob(os.path.join(self.folder, "velmora-remote-demo-*",
                                        "velmora-remote.ini"))), None), timeout=20)
        self.device_socket = os.path.join(os.path.dirname(self.settings_path), "device.sock")
        self.recorder_url = self.cli("get", "ControlAddress").strip()

    def language_arguments(self):
        return ["--language", self.options.language] if self.options.language else []

    def program_environment(self):
        environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                           QT_ACCESSIBILITY="1", QT_SCALE_FACTOR="1")
        # On Xvfb, X11 whatever the desktop around the test is; on Wayland the program's own
        # choice is under test.
        if not self.options.wayland:
            environment["QT_QPA_PLATFORM"] = "xcb"
        if self.options.locale:
            for name in ("LANGUAGE", "LC_ALL", "LC_MESSAGES"):
                environment.pop(name, None)
            environment["LANG"] = self.options.locale
        return environment

    def spawn_program(self, argv, env):
        """The program, what it writes kept in a file (shown when the scenario fails)."""
        with open(self.program_output, "w") as output:
            self.program = self.spawn(argv, env=env, stdout=output, stderr=subprocess.STDOUT)

    def program_text(self):
        try:
            with open(self.program_output, errors="replace") as output:
                return output.read()
        except OSError:
            return ""

    def children_of_program(self):
        """The process ids whose parent is the program."""
        children = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == self.program.pid:
                children.append(int(entry))
        return children

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
        for process in reversed(self.processes):
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
            for stream in (process.stdout, process.stdin):
                if stream:
                    stream.close()

    def cli(self, *args):
        result = subprocess.run([self.options.cli, "--settings", self.settings_path, *args],
                                capture_output=True, text=True, timeout=30, check=False)
        if result.returncode != 0:
            raise Failure("velmora-remote-cli %s: %s" % (" ".join(args), result.stderr))
        return result.stdout

    def wait_for_program_end(self, timeout=15):
        try:
            return self.program.wait(timeout=timeout)
        except subprocess.TimeoutExpired as error:
            windows = [(w.name, w.getRoleName(), w.getState().contains(
                self.pyatspi.STATE_SHOWING)) for w in self.app if w is not None]
            raise Failure("the program did not end; its windows: %s" % windows) from error

    # --- Peers ----------------------------------------------------------------------

    def press_remote_button(self, name):
        """A button of the remote pressed at the infrared device."""
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as control:
            control.settimeout(10)
            control.connect(self.device_socket)
            control.sendall(("press %s\n" % name).encode())
            reply = control.makefile().readline()
        if not reply.startswith("ok"):
            raise Failure("the device simulator said: " + reply)

    def recorder(self, target):
        """A control page of the recorder simulator (/_sim/...) as text."""
        base = self.recorder_url.split("/nobody/")[0]
        with urllib.request.urlopen(base + target, timeout=10) as answer:
            return answer.read().decode("utf-8")

    def recorder_state(self):
        return dict(line.split("=", 1) for line in self.recorder("/_sim/state").splitlines()
                    if "=" in line)

    # --- Accessibility --------------------------------------------------------------

    def find_application(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.get_process_id() == self.program.pid:
                return app
        return None

    def walk_again_if_gone(self, walk, attempts=5):
        """`walk()`, started again when it met an object that went while it was walked (a
        message box closing, a row replaced): the bus answers for such an object with an error
        instead of its role or children."""
        from gi.repository import GLib
        for attempt in range(attempts):
            try:
                return walk()
            except GLib.GError:
                if attempt == attempts - 1:
                    raise
                time.sleep(0.05)
        return None

    def find(self, root, role=None, name=None, depth=50, predicate=None):
        """The first accessible below `root` with `role` and `name`, or None."""
        return self.walk_again_if_gone(
            lambda: next(self.walk(root, role, name, depth, predicate), None))

    def walk(self, root, role, name, depth, predicate):
        if root is None or depth < 0:
            return
        for child in root:
            if child is None:
                continue
            if ((role is None or child.getRole() == role) and
                    (name is None or child.name == name) and
                    (predicate is None or predicate(child))):
                yield child
            # A table's cells are reached through its table interface.
            if child.getRole() != self.pyatspi.ROLE_TABLE:
                yield from self.walk(child, role, name, depth - 1, predicate)

    def control(self, role, name, root=None):
        return wait_for("%s %r" % (role, name),
                        lambda: self.find(root or self.window, role=role, name=name))

    def click(self, accessible):
        """The accessible's first action: a button pressed, a box ticked."""
        accessible.queryAction().doAction(0)

    def description(self, accessible):
        accessible.clear_cache()
        return accessible.description

    def extents(self, accessible):
        x, y, width, height = accessible.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        return x, y, width, height

    def top_level(self, predicate):
        """A window of the program (a dialog, a message box) that `predicate` accepts."""
        self.app.clear_cache()
        return self.walk_again_if_gone(lambda: next(
            (window for window in self.app if window is not None and predicate(window)), None))

    # --- Input and screen -----------------------------------------------------------

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], check=True, timeout=10)

    def click_at(self, accessible):
        x, y, width, height = self.extents(accessible)
        self.xdotool("mousemove", str(x + width // 2), str(y + height // 2))
        self.xdotool("click", "1")

    def choose_file(self, title, path):
        """Types `path` into the program's file dialog titled `title` (Qt's own dialog, its
        file name box focused) and opens it."""
        pyatspi = self.pyatspi

        def chooser():
            return self.top_level(lambda w: w.name == title and
                                  w.getState().contains(pyatspi.STATE_SHOWING))
        dialog = wait_for("the file dialog " + title, chooser)
        name = wait_for("the file name box", lambda: self.find(
            dialog, role=pyatspi.ROLE_TEXT,
            predicate=lambda a: a.getState().contains(pyatspi.STATE_FOCUSED)))
        name.queryEditableText().setTextContents(path)
        self.xdotool("key", "Return")
        wait_for("the file dialog closed", lambda: chooser() is None)

    def screenshot(self):
        from PIL import ImageGrab
        return ImageGrab.grab(xdisplay=self.display)

    def close_main_window(self):
        """The window's close box, as a window manager would press it: WM_DELETE_WINDOW to
        the X window at the main window's place (the popup has the same title)."""
        from Xlib import X, display, protocol
        place = self.extents(self.window)
        connection = display.Display(self.display)
        try:
            protocols = connection.intern_atom("WM_PROTOCOLS")
            delete = connection.intern_atom("WM_DELETE_WINDOW")
            for window in connection.screen().root.query_tree().children:
                if window.get_attributes().map_state != X.IsViewable:
                    continue
                geometry = window.get_geometry()
                if (geometry.x, geometry.y, geometry.width, geometry.height) == place:
                    event = protocol.event.ClientMessage(
                        window=window, client_type=protocols,
                        data=(32, [delete, X.CurrentTime, 0, 0, 0]))
                    window.send_event(event)
                    # A round trip: the server has passed the event on before the
                    # connection closes.
                    connection.sync()
                    return
        finally:
            connection.close()
        raise Failure("no X window at the main window's place %s" % (place,))


def expect(condition, what):
    if not condition:
        raise Failure(what)


class CommandList:
    """The command list as its table interface shows it."""

    def __init__(self, desktop):
        self.desktop = desktop
        pyatspi = desktop.pyatspi
        # Its name in either language.
        self.accessible = wait_for("the command list", lambda: desktop.find(
            desktop.window, role=pyatspi.ROLE_TABLE,
            predicate=lambda table: table.name in ("コマンドリスト", "Command list")))
        self.table = self.accessible.queryTable()

    def rows(self):
        self.accessible.clear_cache()
        return self.table.nRows

    def cell(self, row, column):
        cell = self.table.getAccessibleAt(row, column)
        cell.clear_cache()
        return cell

    def text(self, row, column):
        return self.cell(row, column).name

    def headers(self):
        return [self.table.getColumnDescription(c) for c in range(self.table.nColumns)]

    def channel_of_current_tuner(self):
        """The first channel row of the tuner the recorder has current: (row, tuner)."""
        state = self.desktop.recorder_state()
        tuner = state["current_tuner"]
        before = "%s (cnt?d=%s)" % (state["tuner.%s.name" % tuner], tuner)
        for row in range(self.rows()):
            if (self.text(row, COLUMN_CATEGORY) in ("選局", "Channel select") and
                    self.text(row, COLUMN_BEFORE_COMMAND) == before):
                return row, tuner
        raise Failure("no channel row of tuner %s (%s)" % (tuner, before))

    def choose_last_menu_item(self):
        """The list's context menu opened with the mouse in its middle and its last item
        chosen with the keyboard: Qt does not put popup menus on the accessibility bus."""
        x, y, width, height = self.desktop.extents(self.accessible)
        self.desktop.xdotool("mousemove", str(x + width // 2), str(y + height // 2))
        self.desktop.xdotool("click", "3")
        time.sleep(0.5)
        self.desktop.xdotool("key", "Up", "Return")

    def shown(self, row, column):
        """Scrolls with the mouse wheel until the cell lies inside the list; gives the cell."""
        top = self.desktop.extents(self.accessible)[1]
        bottom = top + self.desktop.extents(self.accessible)[3]
        for _ in range(200):
            cell = self.cell(row, column)
            _, y, _, height = self.desktop.extents(cell)
            # Below the header, whole, and above a horizontal scroll bar (the list has one when
            # its columns are wider than the window, as the English headers make them).
            if y > top + height and y + 2 * height < bottom:
                return cell
            x, _, width, _ = self.desktop.extents(self.accessible)
            self.desktop.xdotool("mousemove", str(x + width // 2),
                                 str((top + bottom) // 2))
            self.desktop.xdotool("click", "5" if y + 2 * height >= bottom else "4")
        raise Failure("row %d never came into view" % row)



def read_line(stream, who, timeout=15):
    ready, _, _ = select.select([stream], [], [], timeout)
    line = stream.readline() if ready else ""
    if not line:
        raise Failure(who + " did not start")
    return line
