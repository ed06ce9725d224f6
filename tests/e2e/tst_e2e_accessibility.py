#!/usr/bin/python3
# The real program read from outside by a screen reader's client: a virtual X display, a
# window manager, a private D-Bus session bus and the accessibility bus of its own
# (at-spi-bus-launcher), the program on xcb, and Debian's pyatspi reading the tree, the
# bar's value and the focus while a real pointer and keyboard (xdotool) drag the bar and
# move it with keys, and while the client sets the value itself.
#   tst_e2e_accessibility.py PROGRAM always-on|bus-enabled|bus-after-window
# always-on: QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 with the bus up before the program starts.
# bus-enabled: the bus's org.a11y.Status IsEnabled set to true before the program starts, as
#   a desktop does when a screen reader runs.
# bus-after-window: the bus comes up only once the window is on the screen.
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources
from a11y_session import CLIENT_WIDTH, FIRST_LEFT_WIDTH, MARGIN, Checks, ScreenReader, Session, \
    eventually, leave_by_exit, main  # noqa: E402

CASES = ("always-on", "bus-enabled", "bus-after-window")


def run(program, case):
    checks = Checks()
    with Session() as session:
        session.start_display()
        session.start_session_bus()
        session.start_window_manager()
        if case != "bus-after-window":
            session.start_accessibility_bus(enabled=case == "bus-enabled")
        session.start_program(program, always_on=case != "bus-enabled")
        session.wait_for_window()
        if case == "bus-after-window":
            session.start_accessibility_bus(enabled=False)
        reader = ScreenReader(session.environment["DBUS_SESSION_BUS_ADDRESS"])
        reader.listen_for_value_changes()

        controls = [("Left list", "list"), ("Right list", "list"), ("Splitter", "split pane"),
                    ("Status strip", "status bar")]
        for name, role in controls:
            accessible = reader.named(name)
            print("   ", reader.describe(accessible))
            checks.equal(f"role of {name!r}", accessible.getRoleName(), role)

        bar = reader.named("Splitter")
        left_list = reader.named("Left list")
        pyatspi = reader.pyatspi
        checks.equal("the bar is focusable", reader.states(bar).contains(pyatspi.STATE_FOCUSABLE), True)
        checks.equal("the bar tells how to move it", "arrow" in bar.description.lower(), True)
        try:
            value = bar.queryValue()
        except NotImplementedError:
            checks.equal("the bar has a value", False, True)
            return checks.failures
        checks.equal("value range and step", (value.minimumValue, value.maximumValue, value.minimumIncrement),
                     (float(MARGIN), float(CLIENT_WIDTH - MARGIN), 1.0))
        checks.equal("value at the start", value.currentValue, float(FIRST_LEFT_WIDTH))
        checks.equal("the left list has the focus", reader.states(left_list).contains(pyatspi.STATE_FOCUSED), True)

        def left_width():
            return reader.extents(left_list)[2]

        def changes(action):
            """Runs action, waits for the left list to change its width, and returns the
            new width and the value changes heard meanwhile."""
            reader.settle()
            reader.value_changes.clear()
            before = left_width()
            action()
            eventually(lambda: left_width() != before, "the left list to change its width", reader.pump)
            reader.settle()
            return left_width(), list(reader.value_changes)

        # A drag with the real pointer: the value stays during the drag and changes once at
        # the drop; the mouse does not take the focus.
        bar_x, bar_y, _, bar_height = reader.extents(bar)
        client_x = bar_x - FIRST_LEFT_WIDTH
        pointer_y = bar_y + bar_height // 2

        def drag(start, to, heard_before=()):
            """Drags the bar, its left edge at start, by a pixel inside it to to, and checks the
            value and the value changes heard before the drop: none but heard_before, those of
            what came earlier in the same action."""
            session.tool("xdotool", "mousemove", str(client_x + start + 1), str(pointer_y), "mousedown", "1")
            session.tool("xdotool", "mousemove", str(client_x + to), str(pointer_y))
            eventually(lambda: reader.extents(bar)[0] == client_x + to, "the bar to follow the pointer", reader.pump)
            reader.settle()
            checks.equal(f"value during the drag to {to}", value.currentValue, float(start))
            checks.equal(f"value changes before the drop at {to}", reader.value_changes, list(heard_before))
            session.tool("xdotool", "mouseup", "1")
        checks.equal("drop with the pointer: width and value changes", changes(lambda: drag(FIRST_LEFT_WIDTH, 126)),
                     (126, ["Splitter"]))
        checks.equal("value after the drop", value.currentValue, 126.0)
        checks.equal("the left list keeps the focus after the drag",
                     reader.states(left_list).contains(pyatspi.STATE_FOCUSED), True)

        # Later mouse events on the bar announce what their own drops leave and nothing
        # between: motions with no button held, a click where the bar stands (a drop that keeps
        # the width) and a second drag. Heard once the second drag's bar follows the pointer,
        # when the program has handled all that came before.
        def motions_click_and_drag():
            session.tool("xdotool", "mousemove", str(client_x + 127), str(pointer_y + 20))
            session.tool("xdotool", "mousemove", str(client_x + 128), str(pointer_y - 20), "click", "1")
            drag(126, 200, heard_before=["Splitter"])
        checks.equal("motions, a click and a drag: width and value changes", changes(motions_click_and_drag),
                     (200, ["Splitter", "Splitter"]))
        checks.equal("value after the second drop", value.currentValue, 200.0)

        # The keyboard: Tab twice reaches the bar; each key is a drop.
        session.tool("xdotool", "key", "Tab", "Tab")
        eventually(lambda: reader.states(bar).contains(pyatspi.STATE_FOCUSED), "the bar to take the focus",
                   reader.pump)
        for key, width in (("Right", 210), ("shift+Left", 209), ("End", CLIENT_WIDTH - MARGIN), ("Home", MARGIN)):
            checks.equal(f"key {key}: width and value changes",
                         changes(lambda: session.tool("xdotool", "key", key)), (width, ["Splitter"]))
            checks.equal(f"value after {key}", value.currentValue, float(width))

        # The client sets the value: a drop at that left edge, clamped as any drop.
        for wanted, width in ((200, 200), (10, MARGIN), (1000, CLIENT_WIDTH - MARGIN), (150.4, 150)):
            def set_value():
                value.currentValue = wanted
            checks.equal(f"value set to {wanted}: width and value changes", changes(set_value),
                         (width, ["Splitter"]))
            checks.equal(f"value after setting {wanted}", value.currentValue, float(width))

        leave_by_exit(session, reader, checks)
    return checks.failures


if __name__ == "__main__":
    main(run, CASES)
