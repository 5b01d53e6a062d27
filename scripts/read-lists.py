#!/usr/bin/python3
"""Reads the Solvane window as a screen reader does, over AT-SPI: prints, for each list the
tree names ("Dateiliste", "Ergebnisliste"), its role and its text, one line each:
    NAME<TAB>ROLE<TAB>TEXT  (line breaks in TEXT shown as \\n)
and "spin<TAB>NAME<TAB>MIN<TAB>MAX" for the day field. Exits 1 when no Solvane window is on
the accessibility bus."""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def walk(node):
    yield node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child)


desktop = Atspi.get_desktop(0)
for i in range(desktop.get_child_count()):
    app = desktop.get_child_at_index(i)
    if app is None or app.get_name() != "Solvane":
        continue
    for node in walk(app):
        role = node.get_role_name()
        name = node.get_name()
        if name in ("Dateiliste", "Ergebnisliste") and node.get_parent().get_name() not in (
            "Dateiliste",
            "Ergebnisliste",
        ):
            text = Atspi.Text.get_text(node, 0, -1)
            shown = text.replace("\n", "\\n")
            print(f"{name}\t{role}\t{shown}")
        elif role == "spin button":
            low = Atspi.Value.get_minimum_value(node)
            high = Atspi.Value.get_maximum_value(node)
            print(f"spin\t{name}\t{low:.0f}\t{high:.0f}")
    sys.exit(0)
sys.exit(1)
