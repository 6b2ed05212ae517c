"""velmora-remote --demo end to end: a button of the virtual remote learned into a channel of
the current tuner and clicked again reaches the recorder simulator the demonstration started;
when the program ends, the simulators it started end with it. Run in Japanese and in English
(--language, or --locale for the program's own choice): the windows speak the language, the
status area says that reception waits and that a button nobody learned matched nothing.

Usage: /usr/bin/python3 demo_e2e_test.py --program ... --cli ... (see desktop_session.py)
"""

import os
import signal
import sys

import desktop_session
from desktop_session import (COLUMN_CAPTION, COLUMN_CATEGORY, COLUMN_COMMAND, COLUMN_HASH,
                             CommandList, expect, wait_for)

EMPTY_DATA_HASH = "cea67ffae620e6410ed0590dc6ec9b92"
REMOTE_BUTTON = "1"
UNLEARNED_BUTTON = "9"

# What the windows say in each language.
TEXTS = {
    "ja": {"remote": "バーチャルリモコン", "guide": "デモの手順", "reception": "リモコン受信開始",
           "reception on": "受信中です", "waiting": "受信待ち", "unmatched": "未登録の信号",
           "headers": ["カテゴリ", "メモ", "キャプション", "コマンド", "付随コマンド", "付随データ",
                       "リモコンデータハッシュ"],
           "receive lamp": "受信ランプ（ボタンではありません）", "channel": "選局"},
    "en": {"remote": "Virtual remote", "guide": "Demonstration guide",
           "reception": "Start reception", "reception on": "Reception is on",
           "waiting": "Waiting", "unmatched": "Unknown signal",
           "headers": ["Category", "Memo", "Caption", "Command", "Extra command", "Extra data",
                       "Remote data hash"],
           "receive lamp": "Receive lamp (not a button)", "channel": "Channel select"},
}


def language_of(options):
    if options.language:
        return options.language
    return "ja" if (options.locale or "").startswith("ja") else "en"


def gone(pid):
    """True once the process has ended (an unreaped zombie counts as ended)."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


def scenario(desktop):
    pyatspi = desktop.pyatspi
    simulators = desktop.children_of_program()
    expect(len(simulators) == 3, "the demonstration's three simulators: %s" % simulators)

    texts = TEXTS[language_of(desktop.options)]
    commands = CommandList(desktop)
    expect(commands.headers() == texts["headers"], "the column headers: %s" % commands.headers())
    # The demonstration scans the recorder at start.
    wait_for("the scanned commands", lambda: commands.rows() > 40, timeout=20)
    row, tuner = commands.channel_of_current_tuner()
    expect(commands.text(row, COLUMN_CATEGORY) == texts["channel"],
           "the kind's name: %r" % commands.text(row, COLUMN_CATEGORY))
    channel_page = commands.text(row, COLUMN_COMMAND)
    remote = wait_for("the virtual remote", lambda: desktop.top_level(
        lambda w: w.name == texts["remote"]))
    wait_for("the guide", lambda: desktop.top_level(lambda w: w.name == texts["guide"]))
    button = desktop.control(pyatspi.ROLE_PUSH_BUTTON, REMOTE_BUTTON, root=remote)

    # Reception is on: the button's description says so, the lamps say what they show.
    reception = desktop.control(None, texts["reception"])
    expect(desktop.description(reception).startswith(texts["reception on"]),
           "the reception button's description: %r" % desktop.description(reception))
    status_lamp = wait_for("the status lamp", lambda: desktop.find(desktop.window,
                                                                   name="Status lamp"))
    wait_for("the status text saying reception waits",
             lambda: texts["waiting"] in desktop.description(status_lamp), timeout=10)
    receive_lamp = desktop.find(desktop.window, name="Receive lamp")
    wait_for("the receive lamp saying it is no button",
             lambda: texts["receive lamp"] in desktop.description(receive_lamp))

    # A button nobody has learned: the status area says the signal matched nothing.
    desktop.click(desktop.control(pyatspi.ROLE_PUSH_BUTTON, UNLEARNED_BUTTON, root=remote))
    wait_for("the unmatched signal named",
             lambda: texts["unmatched"] in desktop.description(status_lamp), timeout=10)

    # Learned: Ctrl held on the row while the remote's button is clicked.
    desktop.click_at(commands.shown(row, COLUMN_CAPTION))
    wait_for("the row selected", lambda: commands.table.isRowSelected(row))
    desktop.xdotool("keydown", "ctrl")
    try:
        desktop.click(button)
        wait_for("the learned signal in the row", lambda: (
            commands.text(row, COLUMN_HASH) != EMPTY_DATA_HASH), timeout=15)
    finally:
        desktop.xdotool("keyup", "ctrl")

    # Clicked again: the recorder is asked for the channel's pages.
    desktop.recorder("/_sim/clear-log")
    desktop.click(button)
    wanted = ["/nobody/cnt?d=%s " % tuner, "/nobody/" + channel_page + " "]
    wait_for("the channel's pages at the recorder", lambda: all(
        page in desktop.recorder("/_sim/log") for page in wanted), timeout=15)

    # Ended by the system: every simulator it started ends too, and its folder goes.
    demo_folder = os.path.dirname(desktop.settings_path)
    os.kill(desktop.program.pid, signal.SIGTERM)
    expect(desktop.wait_for_program_end() == 0, "the program's exit code is 0")
    wait_for("the simulators gone", lambda: all(gone(pid) for pid in simulators), timeout=10)
    expect(not os.path.exists(demo_folder), "the demonstration's folder removed")


if __name__ == "__main__":
    sys.exit(desktop_session.run(scenario, sys.argv[1:] + ["--demo"]))
