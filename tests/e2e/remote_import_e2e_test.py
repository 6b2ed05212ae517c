"""velmora-remote's "Import a remote..." end to end, as a user with a screen reader would use
it: scan the recorder, open a remote's file from the command list's menu (a malformed one is
refused by a message naming the file and the line), change the button of one proposal in the
preview, leave another out, import and close; then the settings file holds, in each row
imported, the very block that a real press of its button gives, and nothing anywhere else.

Usage: /usr/bin/python3 remote_import_e2e_test.py --program ... (see desktop_session.py)
"""

import hashlib
import os
import re
import sys

import desktop_session
from desktop_session import CommandList, expect, wait_for

EMPTY_DATA_HASH = "cea67ffae620e6410ed0590dc6ec9b92"
REMOTE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "remote.toml")
# Its fifth line's scancode is no number.
MALFORMED = """[[protocols]]
name = "e2e"
protocol = "nec"
[protocols.scancodes]
0x04zz = "KEY_POWER"
"""
# The button the first proposal is changed to; the proposal that has it is left out.
CHANGED_TO = "KEY_MUTE"


def import_file(desktop, commands, path):
    commands.choose_last_menu_item()
    desktop.choose_file("リモコンのファイルを開く", path)


def showing(desktop, accessible):
    return accessible.getState().contains(desktop.pyatspi.STATE_SHOWING)


def button_of(combo):
    """The button a line's box shows: its name, before the protocol and code."""
    combo.clear_cache()
    return combo.name.split(" ", 1)[0]


def nec_press(scancode):
    """The mode2 text of a short press of an NEC button (address, command): its frame and one
    repeat code, in the nominal lengths."""
    address, command = scancode >> 8, scancode & 0xFF
    durations = [9000, 4500]
    for byte in (address, address ^ 0xFF, command, command ^ 0xFF):
        for bit in range(8):
            durations += [560, 1690 if byte >> bit & 1 else 560]
    durations.append(560)
    durations += [108000 - sum(durations), 9000, 2250, 560]
    return "".join("%s %d\n" % ("space" if index % 2 else "pulse", duration)
                   for index, duration in enumerate(durations))


def scenario(desktop):
    pyatspi = desktop.pyatspi
    commands = CommandList(desktop)
    desktop.click(desktop.control(pyatspi.ROLE_PUSH_BUTTON, "コマンドスキャン"))
    wait_for("the scanned commands", lambda: commands.rows() > 40)

    # A malformed file: refused by name and line.
    malformed = os.path.join(desktop.folder, "broken.toml")
    with open(malformed, "w") as output:
        output.write(MALFORMED)
    import_file(desktop, commands, malformed)
    refusal = wait_for("the refusal", lambda: desktop.top_level(lambda w: desktop.find(
        w, predicate=lambda a: malformed in (a.name or "")) is not None))
    expect(desktop.find(refusal, predicate=lambda a: "5 行目" in (a.name or "")),
           "the refusal names line 5")
    desktop.click(desktop.control(pyatspi.ROLE_PUSH_BUTTON, "OK", root=refusal))
    wait_for("the refusal closed", lambda: not showing(desktop, refusal))

    import_file(desktop, commands, REMOTE)
    preview = wait_for("the preview", lambda: desktop.top_level(
        lambda w: w.name == "リモコンの取り込み" and showing(desktop, w)))
    boxes = wait_for("the proposals", lambda: list(desktop.walk(
        preview, pyatspi.ROLE_CHECK_BOX, None, 50, None)))
    combos = list(desktop.walk(preview, pyatspi.ROLE_COMBO_BOX, None, 50, None))
    expect(len(boxes) == len(combos) >= 3, "a box and a button for each of three proposals "
           "at least: %s" % [box.name for box in boxes])
    lines = {}
    for box, combo in zip(boxes, combos):
        row = int(box.name.split(":", 1)[0])
        expect(combo.description == "行 %d のボタン" % row, "the box of row %d says so: %r"
               % (row, combo.description))
        expect(box.getState().contains(pyatspi.STATE_CHECKED), "row %d ticked" % row)
        lines[row] = (box, combo)
    proposed = {row: button_of(combo) for row, (_, combo) in lines.items()}
    changed = min(proposed)
    left_out = next((row for row, button in proposed.items() if button == CHANGED_TO), None)
    expect(left_out is not None and left_out != changed,
           "%s proposed for a row of its own: %s" % (CHANGED_TO, proposed))

    # The first proposal takes the other's button, chosen in its list by the keyboard; the two
    # rows would answer one press, which the preview points out until the other is left out.
    combo = lines[changed][1]
    desktop.click_at(combo)
    desktop.xdotool("type", "--delay", "30", CHANGED_TO[:5])
    desktop.xdotool("key", "Return")
    wait_for("%s chosen for row %d" % (CHANGED_TO, changed),
             lambda: button_of(combo) == CHANGED_TO)
    warning = wait_for("the warning of a shared button", lambda: desktop.find(
        preview, role=pyatspi.ROLE_LABEL, predicate=lambda a: "同じボタン" in (a.name or "") and
        showing(desktop, a)))
    expect("%d、%d" % (changed, left_out) in warning.name, "the warning names both rows: %s"
           % warning.name)
    desktop.click(lines[left_out][0])
    wait_for("row %d left out" % left_out, lambda: not lines[left_out][0].getState().contains(
        pyatspi.STATE_CHECKED))
    wait_for("the warning gone", lambda: not showing(desktop, warning))
    desktop.click(desktop.control(pyatspi.ROLE_PUSH_BUTTON, "取り込む", root=preview))
    wait_for("the preview closed", lambda: not showing(desktop, preview))

    wait_for("the imported rows learned", lambda: all(
        commands.text(row, desktop_session.COLUMN_HASH) != EMPTY_DATA_HASH
        for row in lines if row != left_out))
    desktop.close_main_window()
    expect(desktop.wait_for_program_end() == 0, "the program's exit code is 0")

    # The block a real press of each button gives: the press written as mode2 would record
    # it, read by the command-line program.
    chosen = dict(proposed)
    chosen[changed] = CHANGED_TO
    del chosen[left_out]
    with open(REMOTE) as keymap:
        scancodes = {name: int(code, 16) for code, name in re.findall(
            r'^(0x[0-9a-f]+) = "(\w+)"$', keymap.read(), re.MULTILINE)}
    saved = [line.split("\t")[10] for line in desktop.cli("list", "--tsv").splitlines()]
    for row, wanted in enumerate(saved):
        if row not in chosen:
            expect(wanted == EMPTY_DATA_HASH, "row %d learned nothing" % row)
            continue
        press = os.path.join(desktop.folder, "press.txt")
        with open(press, "w") as output:
            output.write(nec_press(scancodes[chosen[row]]))
        blocks = desktop.cli("capture", press).split()
        pressed = hashlib.md5(bytes.fromhex(blocks[0])).hexdigest()
        expect(wanted == pressed, "row %d holds %s's press: %s, not %s" % (
            row, chosen[row], pressed, wanted))

if __name__ == "__main__":
    sys.exit(desktop_session.run(scenario))
