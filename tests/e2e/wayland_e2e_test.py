"""velmora-remote on a Wayland desktop (weston, headless), with no window system chosen for it.

--wayland xwayland: the session has XWayland, and the program takes it: its main window is an
X11 window, a scan fills the list, a button learned into a channel runs it, and the popup
shows, an X11 window too.

--wayland no-x11: no X server at all. The program runs on Wayland and says at start, on
standard error and in a message, which features it lacks; the rest works: a scan fills the
list.

Usage: /usr/bin/python3 wayland_e2e_test.py --program ... --wayland xwayland|no-x11
(see desktop_session.py)
"""

import signal
import subprocess
import sys
import time

import desktop_session
from desktop_session import COLUMN_HASH, CommandList, expect, wait_for

EMPTY_DATA_HASH = "cea67ffae620e6410ed0590dc6ec9b92"
BUTTON = "ch1"
NOTICE_LINE = "velmora-remote: unavailable without an X11 display: "
MISSING = ["key strokes", "the viewer support window", "placing the popup"]


def viewable_x_windows(display, title):
    """The viewable top-level X windows titled `title` (below the window manager's frames)."""
    from Xlib import X, display as xdisplay
    connection = xdisplay.Display(display)
    try:
        found = []
        pending = list(connection.screen().root.query_tree().children)
        while pending:
            window = pending.pop()
            if window.get_attributes().map_state != X.IsViewable:
                continue
            if window.get_wm_name() == title:
                found.append(window)
            pending.extend(window.query_tree().children)
        return found
    finally:
        connection.close()


def scan(desktop):
    commands = CommandList(desktop)
    desktop.click(desktop.control(desktop.pyatspi.ROLE_PUSH_BUTTON, "コマンドスキャン"))
    wait_for("the scanned commands", lambda: commands.rows() > 40, timeout=20)
    return commands


def learn_with_cli(desktop, row):
    """The button learned into `row` by velmora-remote-cli: weston's headless desktop has no
    keyboard, so no window gets the keys that learning in the window needs."""
    learn = subprocess.Popen(
        [desktop.options.cli, "--settings", desktop.settings_path, "learn", str(row),
         "--timeout", "20"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        # Pressed until it has listened: it opens the device a moment after its start.
        deadline = time.monotonic() + 25
        while learn.poll() is None and time.monotonic() < deadline:
            desktop.press_remote_button(BUTTON)
            time.sleep(0.5)
        expect(learn.wait(timeout=5) == 0, "velmora-remote-cli learn %d succeeded" % row)
    finally:
        if learn.poll() is None:
            learn.kill()
            learn.wait()


def restart_program(desktop):
    desktop.spawn_program([desktop.options.program, "--settings", desktop.settings_path,
                           *desktop.language_arguments()],
                          desktop.program_environment())
    desktop.app = wait_for("the program on the accessibility bus", desktop.find_application,
                           timeout=20)
    desktop.window = wait_for("the main window", lambda: desktop.find(
        desktop.app, role=desktop.pyatspi.ROLE_FRAME, name="Velmora Remote", depth=1),
        timeout=20)


def xwayland_scenario(desktop):
    pyatspi = desktop.pyatspi
    expect(desktop.display, "XWayland gave the session a DISPLAY")
    expect(len(viewable_x_windows(desktop.display, "Velmora Remote")) == 1,
           "the main window is an X11 window on XWayland")
    expect(NOTICE_LINE not in desktop.program_text(), "no feature is missing")

    commands = scan(desktop)
    row, _ = commands.channel_of_current_tuner()
    # Ended by the system, the program saves the scanned table.
    desktop.program.send_signal(signal.SIGTERM)
    expect(desktop.wait_for_program_end() == 0, "the program's exit code is 0")
    learn_with_cli(desktop, row)

    # The learned button runs its channel, and the popup says so.
    restart_program(desktop)
    expect(CommandList(desktop).text(row, COLUMN_HASH) != EMPTY_DATA_HASH,
           "the learned signal in the list")
    def popup_after_a_press():
        # Pressed again until it shows: reception starts a moment after the window.
        desktop.press_remote_button(BUTTON)
        return desktop.top_level(lambda w: w.name == "ポップアップ" and
                                 w.getState().contains(pyatspi.STATE_SHOWING))
    wait_for("the popup", popup_after_a_press, timeout=15, interval=1)
    # An X11 window on XWayland too, beside the main window: both have the program's title.
    # (Where it shows is weston's choice: weston places X11 windows itself.)
    wait_for("the popup's X11 window", lambda: len(
        viewable_x_windows(desktop.display, "Velmora Remote")) == 2)


def no_x11_scenario(desktop):
    expect(desktop.display is None, "no DISPLAY in the session")
    line = wait_for("the notice on standard error", lambda: next(
        (text for text in desktop.program_text().splitlines() if text.startswith(NOTICE_LINE)),
        None))
    for feature in MISSING:
        expect(feature in line, "the notice names %r: %s" % (feature, line))
    notice = wait_for("the notice's window", lambda: desktop.top_level(lambda w: desktop.find(
        w, predicate=lambda a: (a.name or "").startswith("These features need X11")) is not None))
    text = desktop.find(notice, predicate=lambda a: (a.name or "").startswith("These features"))
    for feature in MISSING:
        expect(feature in text.name, "the notice's window names %r: %s" % (feature, text.name))
    desktop.click(desktop.control(desktop.pyatspi.ROLE_PUSH_BUTTON, "OK", root=notice))
    scan(desktop)


def scenario(desktop):
    if desktop.options.wayland == "xwayland":
        xwayland_scenario(desktop)
    else:
        no_x11_scenario(desktop)


if __name__ == "__main__":
    sys.exit(desktop_session.run(scenario))
