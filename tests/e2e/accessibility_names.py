#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# What a screen reader hears of the program whose process id is given, read
# over AT-SPI: the main window and its picture, and the open configuration
# dialog with every control in it. Exits 0 when each has the name and the
# kind it should, 1 (saying what differs) when one has not, and 2 when the
# program or its dialog is not on the accessibility bus yet.
import sys

import pyatspi

# Each control of the dialog: the names it should be heard by, and the kinds
# a screen reader may announce for it (a newer Qt may tell a field as an
# entry, a radio group as a grouping).
FIELD = {"text", "entry"}
GROUP = {"panel", "grouping"}
DIALOG_CONTROLS = [
    ({"label"}, "Select parameters"),
    ({"push button"}, "Okay"),
    ({"push button"}, "Cancel"),
    (GROUP, "Delay time"),
    ({"radio button"}, "10 seconds"),
    ({"radio button"}, "20 seconds"),
    ({"radio button"}, "30 seconds"),
    ({"radio button"}, "60 seconds"),
    (GROUP, "Starting digit"),
    ({"radio button"}, "Randomly select starting digit"),
    ({"radio button"}, "Specify starting digit"),
    ({"label"}, "Starting digit"),
    (FIELD, "Starting digit"),
    ({"label"}, "Pixels per line"),
    (FIELD, "Pixels per line"),
    ({"label"}, "Number of lines"),
    (FIELD, "Number of lines"),
    ({"push button"}, "Exit"),
    ({"check box"}, "Maximize screen"),
]


def descendants(accessible):
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is not None:
            yield child
            yield from descendants(child)


def program(pid):
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.get_process_id() == pid:
            return application
    return None


def showing(accessible):
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


def main():
    application = program(int(sys.argv[1]))
    if application is None:
        return 2
    windows = [application.getChildAtIndex(i) for i in range(application.childCount)]
    dialogs = [w for w in windows if w is not None and w.name == "Quenbarrow configuration" and showing(w)]
    if not dialogs:
        return 2
    faults = []
    dialog = dialogs[0]
    if dialog.getRoleName() != "dialog":
        faults.append(f"the dialog is heard as a {dialog.getRoleName()}, not a dialog")

    heard = [(c.getRoleName(), c.name) for c in descendants(dialog)]
    unmatched = list(heard)
    for kinds, name in DIALOG_CONTROLS:
        match = next((h for h in unmatched if h[0] in kinds and h[1] == name), None)
        if match is None:
            faults.append(f"no {' or '.join(sorted(kinds))} named {name!r} in the dialog")
        else:
            unmatched.remove(match)
    for role, name in unmatched:
        faults.append(f"a {role} named {name!r} in the dialog that should not be there")

    frames = [w for w in windows if w is not None and w.getRoleName() == "frame"]
    if len(frames) != 1 or not frames[0].name.startswith("A Quenbarrow."):
        faults.append(f"the main window: {[(w.getRoleName(), w.name) for w in windows if w is not None]}")
    else:
        pictures = [(c.getRoleName(), c.name) for c in descendants(frames[0])]
        if pictures != [("image", "Picture")]:
            faults.append(f"the main window holds {pictures}, not one image named 'Picture'")

    for fault in faults:
        print("FAILED:", fault)
    if faults:
        print("The dialog holds:", heard)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
