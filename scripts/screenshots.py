"""Screenshots of velmora-remote for docs/: the program under Xvfb on the simulators, each
window grabbed at the place the accessibility bus gives for it. With --language en the
pictures are of the English windows and their names end in "-en".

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
# The remote whose import the preview shows.
REMOTE_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e",
                           "remote.toml")
EMPTY_DATA_HASH = "cea67ffae620e6410ed0590dc6ec9b92"
BACKGROUND = (246, 246, 246)

# The texts the scenario looks windows and controls up by, in each language.
TEXTS = {
    "ja": {"remote": "バーチャルリモコン", "guide": "デモの手順", "scan": "コマンドスキャン",
           "popup": "ポップアップ", "hits": "件ヒットしました", "remote data": "リモコンデータ",
           "chart": "タイムチャート", "log": "ログウィンドウ", "log on": "ログ有効",
           "access": "アクセスオプション", "receiver": "リモコン受信オプション",
           "cancel": "キャンセル", "open remote": "リモコンのファイルを開く",
           "import": "リモコンの取り込み"},
    "en": {"remote": "Virtual remote", "guide": "Demonstration guide", "scan": "Command scan",
           "popup": "Popup", "hits": "Commands matched", "remote data": "Remote data",
           "chart": "Time chart", "log": "Log window", "log on": "Enable log",
           "access": "Access options", "receiver": "Receiver options", "cancel": "Cancel",
           "open remote": "Open a remote's file", "import": "Import a remote"},
}


def texts(desktop):
    return TEXTS[desktop.options.language or "ja"]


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
    if desktop.options.language == "en":
        name = name.replace(".png", "-en.png")
    path = os.path.join(desktop.options.output, name)
    image.save(path, optimize=True)
    print("wrote", path)


def window_named(desktop, title):
    return wait_for(title, lambda: desktop.top_level(
        lambda w: w.name == title and w.getState().contains(desktop.pyatspi.STATE_SHOWING)))


def window_holding(desktop, text):
    return wait_for(text, lambda: desktop.top_level(lambda w: desktop.find(
        w, predicate=lambda a: text in (a.name or "")) is not None))


def cancel(desktop, dialog):
    """Cancels a modal dialog and waits until it has gone: while it is up, the main window
    refuses to close."""
    pyatspi = desktop.pyatspi
    desktop.click(desktop.control(pyatspi.ROLE_PUSH_BUTTON, texts(desktop)["cancel"],
                                  root=dialog))
    wait_for(dialog.name + " to close",
             lambda: not dialog.getState().contains(pyatspi.STATE_SHOWING))
    time.sleep(0.3)


def double_click_at(desktop, x, y):
    desktop.xdotool("mousemove", str(x), str(y))
    desktop.xdotool("click", "--repeat", "2", "--delay", "80", "1")


def demo_scenario(desktop):
    """velmora-remote --demo beside its virtual remote and guide, a button just learned."""
    pyatspi = desktop.pyatspi
    commands = CommandList(desktop)
    wait_for("the scanned commands", lambda: commands.rows() > 40, timeout=20)
    row, _ = commands.channel_of_current_tuner()
    remote = window_named(desktop, texts(desktop)["remote"])
    guide = window_named(desktop, texts(desktop)["guide"])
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

    words = texts(desktop)
    desktop.click(desktop.control(pyatspi.ROLE_PUSH_BUTTON, words["scan"]))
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
        lambda w: w.name == words["popup"] and w.getState().contains(pyatspi.STATE_SHOWING)),
        timeout=15)
    # Found late, the popup may be sliding out already: a second press keeps it on screen
    # (back up in full) for its three seconds.
    desktop.press_remote_button(BUTTON)
    time.sleep(0.6)
    grab(desktop, popup, "popup.png")
    # Every press has run its command once the popup has gone: none is left for find mode.
    wait_for("the popup to go", lambda: not popup.getState().contains(pyatspi.STATE_SHOWING),
             timeout=15)

    desktop.click_at(commands.shown(row, COLUMN_CAPTION))
    desktop.xdotool("keydown", "ctrl", "keydown", "f")
    try:
        wait_for("find ready", lambda: desktop.description(status_lamp).startswith("find ready"))
        desktop.press_remote_button(BUTTON)
        result = window_holding(desktop, words["hits"])
    finally:
        desktop.xdotool("keyup", "f", "keyup", "ctrl")
    grab(desktop, [desktop.window, result], "find-result.png")
    desktop.click(desktop.control(pyatspi.ROLE_PUSH_BUTTON, "OK", root=result))

    # The time chart of the selected command's signal: a double click on "リモコンデータ".
    caption = desktop.control(None, words["remote data"])
    x, y, width, height = desktop.extents(caption)
    double_click_at(desktop, x + width // 2, y + height // 2)
    chart = window_named(desktop, words["chart"])
    grab(desktop, chart, "time-chart.png")
    desktop.xdotool("key", "Escape")

    # The log window: a double click on the top panel, logging on, a few receives.
    x, y, width, _ = desktop.extents(desktop.window)
    double_click_at(desktop, x + width - 40, y + 4)
    log = window_named(desktop, words["log"])
    desktop.click(desktop.control(pyatspi.ROLE_CHECK_BOX, words["log on"], root=log))
    for _ in range(2):
        desktop.press_remote_button(BUTTON)
        time.sleep(1.5)
    grab(desktop, log, "log-window.png")
    double_click_at(desktop, x + width - 40, y + 4)

    desktop.click(desktop.control(pyatspi.ROLE_PUSH_BUTTON, words["access"]))
    access = window_named(desktop, words["access"])
    grab(desktop, access, "access-options.png")
    desktop.click(desktop.control(pyatspi.ROLE_PUSH_BUTTON, "OK", root=access))

    desktop.click(desktop.control(pyatspi.ROLE_PUSH_BUTTON, words["receiver"]))
    receiver = window_named(desktop, words["receiver"])
    grab(desktop, receiver, "receiver-options.png")
    cancel(desktop, receiver)

    # "Import a remote...": a keymap's buttons proposed for the rows, before anything is
    # stored.
    commands.choose_last_menu_item()
    desktop.choose_file(words["open remote"], os.path.abspath(REMOTE_FILE))
    preview = window_named(desktop, words["import"])
    grab(desktop, preview, "remote-import.png")
    cancel(desktop, preview)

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
