"""velmora-remote closed while a scan waits for a slow recorder: the scan stops with the
close, and the settings file holds the rows of the pages read before it, nothing from the page
cut off and nothing of the pages never fetched.

Usage: /usr/bin/python3 close_during_scan_e2e_test.py --program ... (see desktop_session.py)
"""

import sys
import time

import desktop_session
from desktop_session import expect, wait_for

# Long enough that the close lands while the second tuner's page is on its way.
DELAY_MS = 3000

TEST, TUNER_SELECT, CONTROL, CHANNEL_SELECT, MULTI_CONTROL = "4", "0", "1", "3", "5"


def scenario(desktop):
    pyatspi = desktop.pyatspi
    state = desktop.recorder_state()
    tuners = sorted(int(key.split(".")[1]) for key in state if key.endswith(".name"))
    expect(len(tuners) >= 2, "the recorder has several tuners: %s" % tuners)
    first, second = tuners[0], tuners[1]

    desktop.recorder("/_sim/clear-log")
    desktop.recorder("/_sim/fault?kind=delay&value=%d" % DELAY_MS)
    desktop.click(desktop.control(pyatspi.ROLE_PUSH_BUTTON, "コマンドスキャン"))
    # The first tuner's page has come; the second one's is on its way.
    wait_for("the first tuner's page answered", lambda: "GET /nobody/cnt?d=%d " % first in
             desktop.recorder("/_sim/log"), timeout=4 * DELAY_MS / 1000)
    # Logged as it is sent: a moment for the program to take it in.
    time.sleep(0.5)
    desktop.close_main_window()
    expect(desktop.wait_for_program_end(timeout=20) == 0, "the program's exit code is 0")

    rows = [line.split("\t") for line in desktop.cli("list", "--tsv").splitlines()]
    kinds = sorted({fields[1] for fields in rows})
    expect(set(kinds) <= {TEST, TUNER_SELECT, CONTROL, CHANNEL_SELECT, MULTI_CONTROL},
           "only the test, the tuners and the first tuner's rows: kinds %s" % kinds)
    tuner_rows = [fields for fields in rows if fields[1] == TUNER_SELECT]
    expect(len(tuner_rows) == len(tuners), "every tuner of the list: %d" % len(tuner_rows))
    pages = {fields[8] for fields in rows if fields[1] != TUNER_SELECT and fields[8]}
    expect(pages == {"cnt?d=%d" % first},
           "rows of the first tuner's page only, none of tuner %d: %s" % (second, pages))
    buttons = [fields for fields in rows if fields[1] == CONTROL]
    channels = [fields for fields in rows if fields[1] == CHANNEL_SELECT]
    expect(len(buttons) == 4, "the first tuner's four buttons: %d" % len(buttons))
    expect(len(channels) > 0, "the first tuner's channels")


if __name__ == "__main__":
    sys.exit(desktop_session.run(scenario))
