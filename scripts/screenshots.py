"""Screenshots of velmora-remote for docs/: the program under Xvfb on the simulators, each
window grabbed at the place the accessibility bus gives for it.

Usage: /usr/bin/python3 scripts/screenshots.py --program ... --output docs (see
scripts/screenshots.sh, which fills in the programs of a build)
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

import desktop_session  # noqa: E402
from desktop_session import (COLUMN_CAPTION, COLUMN_HASH, CommandList,  # noqa: E402
                             Failure, wait_for)

BUTTON = "ch1"
EMPTY_DATA_HASH = "cea67ffae620e6410ed0590dc6ec9b92"
BACKGROUND = (246, 246, 246)


def grab(desktop, accessible, name):
    """The screen under `accessible`, a window or a list of windows; several windows are set
    on a plain background in their places, not on the bare root window."""
    from PIL import Image
    # Let the last repaint reach the screen.
    time.sleep(0.3)
    boxes = [desktop.extents(a) for a in (accessible if isinstance(accessible, list)
                                          else [accessible])]
    left = min(x for x, _, _, _ in boxes)
    top = min(y for _, y, _, _ in boxes)
    right = max(x + w for x, _, w, _ in boxes)
    bottom = max(y + h for _, y, _, h in boxes)
    screen = desktop.screenshot()
    image = Image.new("RGB", (right - left, bottom - top), BACKGROUND)
    for x, y, width, height in boxes:
        image.paste(screen.crop((x, y, x + width, y + height)), (x - left, y - top))
    path = os.path.join(desktop.options.output, name)
    image.save(path, optimize=True)
    print("wrote", path)


def window_named(desktop, title):
    return wait_for(title, lambda: desktop.top_level(
        lambda w: w.name == title and w.getState().contains(desktop.pyatspi.STATE_SHOWING)))


def window_holding(desktop, text):
    return wait_for(text, lambda: desktop.top_level(lambda w: desktop.find(
        w, predicate=lambda a: text in (a.name or "")) is not None))


def double_click_at(desktop, x, y):
    desktop.xdotool("mousemove", str(x), str(y))
    desktop.xdotool("click", "--repeat", "2", "--delay", "80", "1")


def demo_scenario(desktop):
    """velmora-remote --demo beside its virtual remote and guide, a button just learned."""
    pyatspi = desktop.pyatspi
    commands = CommandList(desktop)
    wait_for("the scanned commands", lambda: commands.rows() > 40, timeout=20)
    row, _ = commands.channel_of_current_tuner()
    remote = window_named(desktop, "バーチャルリモコン")
    guide = window_named(desktop, "デモの手順")
    desktop.click_at(commands.shown(row, COLUMN_CAPTION))
    desktop.xdotool("keydown", "ctrl")
    try:
        desktop.click(desktop.control(pyatspi.ROLE_PUSH_BUTTON, "1", root=remote))
        wait_for("learned", lambda: commands.text(row, COLUMN_HASH) != EMPTY_DATA_HASH,
                 timeout=15)
    finally:
        desktop.xdotool("keyup", "ctrl")
    grab(desktop, [desktop.window, remote, guide], "demo.png")
    desktop.close_main_window()
    if desktop.wait_for_program_end() != 0:
        raise Failure("the demonstration did not end cleanly")


def scenario(desktop):
    if desktop.options.demo:
        demo_scenario(desktop)
        return
    pyatspi = desktop.pyatspi
    os.makedirs(desktop.options.output, exist_ok=True)
    commands = CommandList(desktop)
    grab(desktop, desktop.window, "main-window-empty.png")

    desktop.click(desktop.control(pyatspi.ROLE_PUSH_BUTTON, "コマンドスキャン"))
    wait_for("the scanned commands", lambda: commands.rows() > 40)
    # The first channel of the first tuner, learned while the recorder shows that tuner.
    desktop.recorder("/_sim/set?current=1")
    row, _ = commands.channel_of_current_tuner()
    grab(desktop, desktop.window, "main-window-scanned.png")

    status_lamp = desktop.control(None, "Status lamp")
    desktop.click_at(commands.shown(row, COLUMN_CAPTION))
    desktop.xdotool("keydown", "ctrl")
    try:
        wait_for("learning ready", lambda: desktop.description(status_lamp).startswith(
            "learning ready"))
        grab(desktop, desktop.window, "main-window-learning.png")
        desktop.press_remote_button(BUTTON)
        wait_for("learned", lambda: desktop.description(status_lamp).startswith("learned"),
                 timeout=15)
        grab(desktop, desktop.window, "main-window-learned.png")
    finally:
        desktop.xdotool("keyup", "ctrl")

    # The learned button runs its channel: the popup tells which.
    desktop.press_remote_button(BUTTON)
    popup = wait_for("the popup", lambda: desktop.top_level(
        lambda w: w.name == "ポップアップ" and w.getState().contains(pyatspi.STATE_SHOWING)),
        timeout=15)
    # Found late, the popup may be sliding out already: a second press keeps it on screen
    # (back up in full) for its three seconds.
    desktop.press_remote_button(BUTTON)
    time.sleep(0.6)
    grab(desktop, popup, "popup.png")

    desktop.click_at(commands.shown(row, COLUMN_CAPTION))
    desktop.xdotool("keydown", "ctrl", "keydown", "f")
    try:
        wait_for("find ready", lambda: desktop.description(status_lamp).startswith("find ready"))
        desktop.press_remote_button(BUTTON)
        result = window_holding(desktop, "件ヒットしました")
    finally:
        desktop.xdotool("keyup", "f", "keyup", "ctrl")
    grab(desktop, [desktop.window, result], "find-result.png")
    desktop.click(desktop.control(pyatspi.ROLE_PUSH_BUTTON, "OK", root=result))

    # The time chart of the selected command's signal: a double click on "リモコンデータ".
    caption = desktop.control(None, "リモコンデータ")
    x, y, width, height = desktop.extents(caption)
    double_click_at(desktop, x + width // 2, y + height // 2)
    chart = window_named(desktop, "タイムチャート")
    grab(desktop, chart, "time-chart.png")
    desktop.xdotool("key", "Escape")

    # The log window: a double click on the top panel, logging on, a few receives.
    x, y, width, _ = desktop.extents(desktop.window)
    double_click_at(desktop, x + width - 40, y + 4)
    log = window_named(desktop, "ログウィンドウ")
    desktop.click(desktop.control(pyatspi.ROLE_CHECK_BOX, "ログ有効", root=log))
    for _ in range(2):
        desktop.press_remote_button(BUTTON)
        time.sleep(1.5)
    grab(desktop, log, "log-window.png")
    double_click_at(desktop, x + width - 40, y + 4)

    desktop.click(desktop.control(pyatspi.ROLE_PUSH_BUTTON, "アクセスオプション"))
    access = window_named(desktop, "アクセスオプション")
    grab(desktop, access, "access-options.png")
    desktop.click(desktop.control(pyatspi.ROLE_PUSH_BUTTON, "OK", root=access))

    desktop.click(desktop.control(pyatspi.ROLE_PUSH_BUTTON, "リモコン受信オプション"))
    receiver = window_named(desktop, "リモコン受信オプション")
    grab(desktop, receiver, "receiver-options.png")
    desktop.click(desktop.control(pyatspi.ROLE_PUSH_BUTTON, "キャンセル", root=receiver))
    # While the modal dialog is still up, the main window refuses to close.
    wait_for("the receiver options to close",
             lambda: not receiver.getState().contains(pyatspi.STATE_SHOWING))
    time.sleep(0.3)

    desktop.close_main_window()
    if desktop.wait_for_program_end() != 0:
        raise Failure("the program did not end cleanly")


if __name__ == "__main__":
    arguments = sys.argv[1:]
    if desktop_session.INSIDE in arguments or "--demo" in arguments:
        sys.exit(desktop_session.run(scenario, arguments))
    # The demonstration in a session of its own, after the program on the simulators.
    sys.exit(desktop_session.run(scenario, arguments) or
             desktop_session.run(scenario, arguments + ["--demo"]))
