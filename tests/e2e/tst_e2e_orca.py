#!/usr/bin/python3
# What Orca, the screen reader, speaks of the real program: Orca in a session of the test's own
# (a virtual X display, a window manager, a private D-Bus session bus and accessibility bus), in a
# private HOME with settings of its own, its speech read from what reaches speech-dispatcher,
# whose output module writes each text to a file, while a real keyboard and pointer (xdotool)
# move the bar. Orca switches accessibility on through the bus's org.a11y.Status, as it does on
# a desktop.
#   tst_e2e_orca.py PROGRAM orca-first|orca-after-program
# orca-first: Orca runs before the program starts.
# orca-after-program: Orca starts once the window is on the screen.
import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources
from a11y_session import CLIENT_WIDTH, FIRST_LEFT_WIDTH, MARGIN, PATIENCE, Checks, Failure, ScreenReader, \
    Session, eventually, leave_by_exit, main  # noqa: E402

CASES = ("orca-first", "orca-after-program")
NAMES = ("Form1", "Left list", "Right list", "Splitter")
# Events that the test needs Orca to hear, and window:destroy, the last that Orca 43 and 48 listen
# to as they start.
ORCA_LISTENS = {"Object:StateChanged:Focused", "Object:PropertyChange:AccessibleValue", "Window:Activate:",
                "Window:Destroy:"}
# The end of the bar's description, which tells the keys that move it.
KEYS_TOLD = r"Left and Right arrow keys .* either side\."


def qt_version():
    found = subprocess.run(["/usr/lib/qt6/bin/qtpaths6", "--qt-version"], capture_output=True, text=True,
                           timeout=PATIENCE).stdout.strip()
    return tuple(int(part) for part in found.split("."))


def start_speech_server(session):
    """speech-dispatcher of the session's own, with one output module, which writes each text it
    is given to say as a line of a file, and audio through libao's null driver, which opens on
    any machine: where its usual output, PulseAudio, cannot open, the module does not start."""
    home = session.environment["HOME"]
    config = os.path.join(home, ".config", "speech-dispatcher")
    os.makedirs(os.path.join(config, "modules"))
    transcript = os.path.join(session.folder.name, "speech.txt")
    with open(os.path.join(home, ".libao"), "w") as file:
        file.write("default_driver=null\n")
    with open(os.path.join(config, "speechd.conf"), "w") as file:
        file.write('AudioOutputMethod "libao"\nAddModule "text" "sd_generic" "text.conf"\nDefaultModule "text"\n')
    # Each text in one write, as the module kills a text's command when the next text cuts it
    # short. The module would split a text at each punctuation mark; "~" never comes.
    command = f"printf '%s\\\\n' \\'$DATA\\' >>{transcript}"
    with open(os.path.join(config, "modules", "text.conf"), "w") as file:
        file.write(f'GenericExecuteSynth "{command}"\n'
                   'GenericDelimiters "~"\nGenericMaxChunkLength 100000\nAddVoice "en" "MALE1" "text"\n')
    socket = os.path.join(session.folder.name, "speechd.sock")
    session.start(["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", config,
                   "--socket-path", socket, "--log-dir", session.folder.name],
                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    eventually(lambda: os.path.exists(socket), "speech-dispatcher's socket")
    session.environment["SPEECHD_ADDRESS"] = "unix_socket:" + socket
    return Speech(transcript)


def start_orca(session, speech):
    # Orca's defaults, less braille and sounds, which have no device here.
    preferences = os.path.join(session.folder.name, "orca")
    os.makedirs(preferences)
    with open(os.path.join(preferences, "user-settings.conf"), "w") as file:
        file.write('{"general": {"enableBraille": false, "enableSound": false},'
                   ' "profiles": {"default": {"profile": ["Default", "default"]}},'
                   ' "pronunciations": {}, "keybindings": {}}\n')
    # Orca may ignore SIGTERM; it is killed after its limit. It refuses to start while another
    # Orca of the same user runs.
    output = os.path.join(session.folder.name, "orca.out")
    with open(output, "w") as file:
        orca = session.start(["orca", "--user-prefs", preferences], stdout=file, stderr=subprocess.STDOUT)

    # Orca may speak its first words before it listens to the programs' events: it has started
    # once the accessibility bus's registry lists its listeners for ORCA_LISTENS.
    registry = accessibility_bus(session)

    def started():
        if orca.poll() is not None:
            with open(output) as file:
                raise Failure(f"Orca ended with status {orca.returncode}: {file.read().strip()}")
        listened = registry.call_sync("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                                      "org.a11y.atspi.Registry", "GetRegisteredEvents", None, None, 0, -1,
                                      None).unpack()[0]
        return "Screen reader on." in speech.utterances() and ORCA_LISTENS <= {event for _, event in listened}
    eventually(started, "Orca to start")
    registry.close_sync(None)


def accessibility_bus(session):
    from gi.repository import Gio
    bus = session.session_bus()
    address = bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None, None, 0, -1,
                            None).unpack()[0]
    bus.close_sync(None)
    return Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)


class Speech:
    """What speech-dispatcher was given to say, one text a line."""

    def __init__(self, path):
        self.path = path

    def utterances(self):
        try:
            with open(self.path) as file:
                return file.read().split("\n")[:-1]
        except FileNotFoundError:
            return []


def numbers(utterances):
    return [int(word) for text in utterances for word in re.findall(r"\b\d+\b", text)]


def run(program, case):
    checks = Checks()
    with Session() as session:
        # Orca speaks its own words in the language of the environment.
        for name in [k for k in session.environment if k.startswith("LC_") or k == "LANGUAGE"]:
            del session.environment[name]
        session.environment["LANG"] = "C.UTF-8"
        session.environment["HOME"] = os.path.join(session.folder.name, "home")
        speech = start_speech_server(session)
        session.start_display()
        session.start_session_bus()
        session.start_window_manager()
        # Qt 6.4's bridge reads the bus's status once, as the program starts; Qt 6.8's follows
        # it. So with Qt 6.4 a screen reader that starts after the program finds it only where
        # the status was on already, as the bus keeps it in the desktop's settings once a screen
        # reader has switched it on.
        earlier_screen_reader = case == "orca-after-program" and qt_version() < (6, 8)
        session.start_accessibility_bus(enabled=earlier_screen_reader)

        # Each step: what is done, what Orca must have spoken once it is done (a pattern found
        # in its texts, joined by spaces, up to the end of what it speaks for the step; or a wait
        # of its own), and the numbers that Orca speaks from then until the next step begins, in
        # their order (None: any).
        steps = []

        def step(what, action, spoken, spoken_numbers):
            start = len(speech.utterances())
            steps.append((what, start, spoken_numbers))
            action()
            try:
                if callable(spoken):
                    spoken()
                else:
                    eventually(lambda: re.search(spoken, " ".join(speech.utterances()[start:])),
                               f"Orca to speak {spoken!r} after {what}")
            except Failure as failure:
                raise Failure(f"{failure}; it spoke {speech.utterances()[start:]!r}") from None

        if case == "orca-first":
            start_orca(session, speech)
            step("the window's arrival", lambda: (session.start_program(program, always_on=False),
                                                  session.wait_for_window()), "Left list", None)
        else:
            session.start_program(program, always_on=False)
            session.wait_for_window()
            start_orca(session, speech)
        reader = ScreenReader(session.environment["DBUS_SESSION_BUS_ADDRESS"])

        def key(name):
            return lambda: session.tool("xdotool", "key", name)
        bar_x, bar_y, _, bar_height = reader.extents(reader.named("Splitter"))
        client_x = bar_x - FIRST_LEFT_WIDTH
        pointer_y = bar_y + bar_height // 2

        def drop(start, to):
            """Drags the bar, its left edge at start, by a pixel inside it to to."""
            return lambda: session.tool("xdotool", "mousemove", str(client_x + start + 1), str(pointer_y),
                                        "mousedown", "1", "mousemove", str(client_x + to), str(pointer_y),
                                        "mouseup", "1")
        left_list = reader.named("Left list")

        def left_list_width(width):
            return lambda: eventually(lambda: reader.extents(left_list)[2] == width,
                                      f"the left list to become {width} wide")

        step("Tab to the right list", key("Tab"), "Right list", [])
        # On arrival the bar's name, role and position, then its description, which tells the
        # keys.
        step("Tab to the bar", key("Tab"), rf"Splitter split pane {FIRST_LEFT_WIDTH}\b.*{KEYS_TOLD}", None)
        for name, width in (("Right", 175), ("Right", 185), ("shift+Right", 186), ("Home", MARGIN),
                            ("End", CLIENT_WIDTH - MARGIN)):
            step(name, key(name), rf"\b{width}\b", [width])
        # Orca's Where Am I, on the desktop layout's keypad Enter.
        step("Where Am I", key("KP_Enter"), rf"Splitter split pane {CLIENT_WIDTH - MARGIN}\b.*{KEYS_TOLD}", None)
        step("a mouse drop at 250 with the bar focused", drop(CLIENT_WIDTH - MARGIN, 250), r"\b250\b", [250])
        # A client sets the value, as a screen reader's value command does.
        bar_value = reader.named("Splitter").queryValue()
        step("a value set to 200 with the bar focused", lambda: setattr(bar_value, "currentValue", 200),
             r"\b200\b", [200])
        step("Tab to the left list", key("Tab"), "Left list", [])
        # Orca speaks a value only for the object with the focus: no position is spoken of a
        # drop while a list has it, nor after it.
        step("a mouse drop at 150 with the left list focused", drop(200, 150), left_list_width(150), [])
        step("Tab to the right list again", key("Tab"), "Right list", [])

        utterances = speech.utterances()
        ends = [start for _, start, _ in steps[1:]] + [len(utterances)]
        for (what, start, spoken_numbers), end in zip(steps, ends):
            heard = utterances[start:end]
            print(f"    {what}: {heard!r}")
            if spoken_numbers is not None:
                checks.equal(f"numbers spoken after {what}", numbers(heard), spoken_numbers)
            for name in NAMES:
                times = sum(text.count(name) for text in heard)
                if times > 0:
                    checks.equal(f"times {name!r} is spoken after {what}", times, 1)

        leave_by_exit(session, reader, checks)
    return checks.failures


if __name__ == "__main__":
    main(run, CASES)
