"""velmora-remote end to end, as a user with a screen reader would use it: scan the recorder,
learn a button of the remote into a channel of the current tuner, use it, find it, write a
memo, close the window; then the settings file holds what was done.

Usage: /usr/bin/python3 desktop_e2e_test.py --program ... (see desktop_session.py)
"""

import sys
import time

import desktop_session
from desktop_session import (COLUMN_CAPTION, COLUMN_CATEGORY,
                             COLUMN_COMMAND, COLUMN_HASH, COLUMN_MEMO, CommandList, Failure,
                             expect, wait_for)

EMPTY_DATA_HASH = "cea67ffae620e6410ed0590dc6ec9b92"
BUTTON = "ch1"
MEMO = "e2e memo"

WHITE = (255, 255, 255)
LEARNING_READY = (0, 255, 0)
LEARNED = (255, 128, 255)


def lamp(desktop, name):
    return wait_for(name, lambda: desktop.find(desktop.window, name=name))


def lamp_colour(desktop, accessible):
    """The colour a lamp shows on the screen, near its left edge (the status text is
    centred)."""
    x, y, _, height = desktop.extents(accessible)
    return desktop.screenshot().getpixel((x + 3, y + height // 2))[:3]


def scenario(desktop):
    pyatspi = desktop.pyatspi
    commands = CommandList(desktop)
    expect(commands.headers() == ["カテゴリ", "メモ", "キャプション", "コマンド", "付随コマンド",
                                  "付随データ", "リモコンデータハッシュ"],
           "the list's column headers: %s" % commands.headers())
    status_lamp = lamp(desktop, "Status lamp")
    expect(lamp_colour(desktop, status_lamp) == WHITE, "the status lamp is white at start")

    # Scan the recorder.
    desktop.click(desktop.control(pyatspi.ROLE_PUSH_BUTTON, "コマンドスキャン"))
    wait_for("the scanned commands", lambda: commands.rows() > 40)

    # A channel of the tuner that is current at the recorder (the scan visited each).
    row, tuner = commands.channel_of_current_tuner()
    channel_page = commands.text(row, COLUMN_COMMAND)
    expect(commands.text(row, COLUMN_HASH) == EMPTY_DATA_HASH, "the channel has learned nothing")
    expect(desktop.description(commands.cell(row, COLUMN_CATEGORY)) == "",
           "no state image before learning")

    # Select it with the mouse, hold Ctrl and press the remote's button: learned.
    desktop.click_at(commands.shown(row, COLUMN_CAPTION))
    wait_for("the row selected", lambda: commands.table.isRowSelected(row))
    desktop.xdotool("keydown", "ctrl")
    try:
        wait_for("learning ready", lambda: desktop.description(status_lamp).startswith(
            "learning ready"))
        expect(lamp_colour(desktop, status_lamp) == LEARNING_READY, "the lamp shows learning")
        desktop.press_remote_button(BUTTON)
        wait_for("the status lamp saying learned",
                 lambda: desktop.description(status_lamp).startswith("learned"), timeout=15)
        colour = lamp_colour(desktop, status_lamp)
        expect(colour == LEARNED, "the status lamp's learned colour: %s" % (colour,))
        learned_hash = wait_for("the new hash", lambda: (
            commands.text(row, COLUMN_HASH) != EMPTY_DATA_HASH and commands.text(row, COLUMN_HASH)))
        expect(desktop.description(commands.cell(row, COLUMN_CATEGORY)) == "learned",
               "the learned state image")
    finally:
        desktop.xdotool("keyup", "ctrl")
    # Reception waits: the lamp's text says so ("idle: 受信待ち — what idle means").
    wait_for("the lamp idle", lambda: desktop.description(status_lamp).startswith(
        ("idle: 受信待ち — ", "learned: 受信待ち — ")))

    # Press the button again: the recorder is asked for the tuner and then the channel.
    desktop.recorder("/_sim/clear-log")
    desktop.press_remote_button(BUTTON)
    wanted = ["/nobody/cnt?d=%s " % tuner, "/nobody/" + channel_page + " "]
    wait_for("the tuner and channel pages at the recorder", lambda: all(
        page in desktop.recorder("/_sim/log") for page in wanted), timeout=15)
    log = desktop.recorder("/_sim/log")
    expect(log.index(wanted[0]) < log.index(wanted[1]), "the tuner first, then the channel")

    # Ctrl+F held and the button pressed: one hit, told in a message box.
    desktop.click_at(commands.shown(row, COLUMN_CAPTION))
    desktop.xdotool("keydown", "ctrl", "keydown", "f")
    try:
        wait_for("find ready", lambda: desktop.description(status_lamp).startswith("find ready"))
        desktop.press_remote_button(BUTTON)
        result = wait_for("the find result", lambda: desktop.top_level(lambda w: desktop.find(
            w, predicate=lambda a: "件ヒットしました" in (a.name or "")) is not None), timeout=15)
    finally:
        desktop.xdotool("keyup", "f", "keyup", "ctrl")
    expect(desktop.find(result, predicate=lambda a: (a.name or "").startswith("1 件")),
           "one hit")
    expect(desktop.description(commands.cell(row, COLUMN_CATEGORY)) == "found",
           "the found state image")
    desktop.click(desktop.control(pyatspi.ROLE_PUSH_BUTTON, "OK", root=result))
    wait_for("the result box gone", lambda: desktop.top_level(
        lambda w: desktop.find(w, predicate=lambda a: "件ヒット" in (a.name or "")) is not None)
        is None)

    # A memo typed into the row's memo cell.
    desktop.click_at(commands.shown(row, COLUMN_MEMO))
    time.sleep(0.3)  # the text box opens over the cell and takes the keys
    desktop.xdotool("type", "--delay", "20", MEMO)
    desktop.xdotool("key", "Return")
    wait_for("the memo in the list", lambda: commands.text(row, COLUMN_MEMO) == MEMO)

    # The close box: the program saves and ends with exit code 0.
    desktop.close_main_window()
    expect(desktop.wait_for_program_end() == 0, "the program's exit code is 0")
    saved = [line.split("\t") for line in desktop.cli("list", "--tsv").splitlines()]
    record = next((fields for fields in saved if fields[5] == channel_page and
                   fields[8] == "cnt?d=%s" % tuner), None)
    expect(record is not None, "the channel in the settings file")
    expect(record[10] == learned_hash, "the learned signal saved: %s" % record[10])
    expect(record[4] == MEMO, "the memo saved: %r" % record[4])


if __name__ == "__main__":
    sys.exit(desktop_session.run(scenario))
