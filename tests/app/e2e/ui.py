#!/usr/bin/python3
"""ui.py: drives the running program through its accessibility tree (AT-SPI), finding a control by
its role and name, never by where it is on the screen.

  ui.py press [--after LABEL] NAME   presses the button (or check box, menu item) named NAME; with
                                     --after, the first one that follows the label LABEL in the
                                     tree (the row of that label in a pane)
  ui.py enabled NAME                 waits until the control named NAME can be used (a menu item
                                     such as "Undo" once there is an edit to undo)

Each command waits up to 30 seconds for the program and its control to appear. Runs with Debian's
Python, which has the AT-SPI bindings."""

import sys
import time

import pyatspi

PRESSABLE = {"push button", "toggle button", "check box", "radio button", "menu item", "check menu item"}


def program():
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.name == "nephora":
            return application
    return None


def controls(node):
    """Every accessible below node, in tree (reading) order."""
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is None:
            continue
        yield child
        yield from controls(child)


def find(name, after=None):
    application = program()
    if application is None:
        return None
    seen_label = after is None
    for control in controls(application):
        role = control.getRoleName()
        if not seen_label:
            seen_label = role == "label" and control.name == after
        elif role in PRESSABLE and control.name == name:
            return control
    return None


def wait_for(name, after=None, enabled=False, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            control = find(name, after)
            if control is not None and enabled and not control.getState().contains(pyatspi.STATE_SENSITIVE):
                control = None
        except Exception:  # the tree changes while it is walked: look again
            control = None
        if control is not None:
            return control
        time.sleep(0.2)
    return None


def main(arguments):
    if len(arguments) >= 2 and arguments[0] == "press":
        after = None
        if arguments[1] == "--after":
            after, arguments = arguments[2], arguments[2:]
        control = wait_for(arguments[1], after)
        if control is None:
            where = f" after '{after}'" if after else ""
            print(f"ui.py: no control '{arguments[1]}'{where}", file=sys.stderr)
            return 1
        actions = control.queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
        actions.doAction(names.index("click") if "click" in names else 0)
        return 0
    if len(arguments) == 2 and arguments[0] == "enabled":
        if wait_for(arguments[1], enabled=True) is None:
            print(f"ui.py: '{arguments[1]}' is not enabled", file=sys.stderr)
            return 1
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
