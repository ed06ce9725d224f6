# The desktop session that the end-to-end tests of what a screen reader gets share: a virtual X
# display, a window manager, a private D-Bus session bus and the accessibility bus of its own
# (at-spi-bus-launcher), the program on xcb, xdotool's real pointer and keyboard, and
# Debian's pyatspi as a screen reader's client; every process ended on every way out.
import contextlib
import ctypes
import os
import re
import select
import signal
import subprocess
import sys
import tempfile
import threading
import time

PATIENCE = 60.0  # seconds; a loaded machine or a sanitizer build starts slowly

# The window at its design size: a client area 378 wide, the left list 165 wide.
CLIENT_WIDTH = 378
FIRST_LEFT_WIDTH = 165
MARGIN = 60


class Failure(Exception):
    pass


def eventually(condition, what, pump=lambda: None):
    """Polls condition until it returns a true value, which it returns."""
    deadline = time.monotonic() + PATIENCE
    while True:
        pump()
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.02)


PR_SET_PDEATHSIG = 1
PR_SET_CHILD_SUBREAPER = 36


def dies_with_test(number=signal.SIGKILL):
    """A test that dies takes what it started with it, by this signal."""
    return lambda: ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, number)


def end_left_behind():
    """Ends and reaps what the session's programs started and left behind (the accessibility
    bus's own daemons): with the test as their subreaper they are its children now."""
    def children():
        found = []
        for entry in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    parent = int(stat.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
            if parent == os.getpid():
                found.append(int(entry))
        return found

    for number in (signal.SIGTERM, signal.SIGKILL):
        deadline = time.monotonic() + 10
        for pid in children():
            with contextlib.suppress(ProcessLookupError):
                os.kill(pid, number)
        while time.monotonic() < deadline:
            remaining = children()
            for pid in remaining:
                with contextlib.suppress(ChildProcessError):
                    os.waitpid(pid, os.WNOHANG)
            if not children():
                return
            time.sleep(0.02)


class Session:
    """The processes of one desktop session, ended in reverse order on every way out."""

    def __init__(self):
        self.processes = []
        self.program_warnings = None
        self.folder = tempfile.TemporaryDirectory(prefix="splitpanes-a11y-")
        self.environment = {k: v for k, v in os.environ.items()
                            if not k.startswith("QT_") and k not in (
                                "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                                "AT_SPI_BUS_ADDRESS", "XDG_SESSION_TYPE")}
        # The session's own, so that nothing of the developer's desktop is found there.
        self.environment["XDG_RUNTIME_DIR"] = self.folder.name
        self.environment["GSETTINGS_BACKEND"] = "memory"

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        end_left_behind()
        self.folder.cleanup()
        if exc[0] is None and self.program_warnings is not None:
            unexpected = self.program_warnings.unexpected()
            for warning in unexpected:
                print("FAIL: the program printed a Qt warning:", warning)
            if unexpected:
                raise Failure(f"the program printed {len(unexpected)} Qt warning(s)")
        return False

    def start(self, arguments, environment=None, death_signal=signal.SIGKILL, **options):
        process = subprocess.Popen(arguments, env=environment or self.environment,
                                   preexec_fn=dies_with_test(death_signal), **options)
        self.processes.append(process)
        return process

    def read_line_from(self, arguments, what):
        """Starts a program that writes one line to the descriptor it is given on its
        command line ({fd}) once it is ready, and returns that line."""
        reader, writer = os.pipe()
        try:
            self.start([a.replace("{fd}", str(writer)) for a in arguments], pass_fds=(writer,),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(writer)
            writer = None
            # The whole line: a program that finds the pipe closed before it has written its
            # end of line gives up.
            return read_until(reader, lambda lines: lines[:1], what + " did not start")[0].strip()
        finally:
            os.close(reader)
            if writer is not None:
                os.close(writer)

    def start_display(self):
        number = self.read_line_from(["Xvfb", "-displayfd", "{fd}", "-screen", "0", "640x600x24",
                                      "-nolisten", "tcp", "-noreset"], "Xvfb")
        self.environment["DISPLAY"] = ":" + number

    def start_session_bus(self):
        # A bus of the test's own that starts nothing on request: every process of the
        # session is one that the test started.
        config = os.path.join(self.folder.name, "session.conf")
        with open(config, "w") as file:
            file.write(f"""<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={self.folder.name}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
""")
        self.environment["DBUS_SESSION_BUS_ADDRESS"] = self.read_line_from(
            ["dbus-daemon", "--config-file=" + config, "--nofork", "--print-address={fd}"], "dbus-daemon")

    def session_bus(self):
        from gi.repository import Gio
        return Gio.DBusConnection.new_for_address_sync(
            self.environment["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)

    def start_accessibility_bus(self, enabled):
        from gi.repository import GLib
        # Without DISPLAY the launcher names no bus on the X root window, which Qt would take
        # as accessibility switched on: only the bus's own status and Qt's variable count.
        environment = {k: v for k, v in self.environment.items() if k != "DISPLAY"}
        # Ended gently, so that it ends the bus daemon it starts.
        self.start([launcher_path(), "--launch-immediately"], environment, death_signal=signal.SIGTERM,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        bus = self.session_bus()

        def owned():
            reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "NameHasOwner", GLib.Variant("(s)", ("org.a11y.Bus",)), None, 0, -1, None)
            return reply.unpack()[0]
        eventually(owned, "the accessibility bus")
        if enabled:
            bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                          GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))),
                          None, 0, -1, None)
        bus.close_sync(None)

    def start_window_manager(self):
        # openbox gives the program's window the keyboard focus, as a desktop does.
        openbox = self.start(["openbox", "--sm-disable", "--startup", "echo ready"], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL)
        read_until(openbox.stdout.fileno(), lambda lines: "ready" in (line.strip() for line in lines),
                   "openbox did not take over the screen")

    def start_program(self, program, always_on):
        environment = dict(self.environment, QT_QPA_PLATFORM="xcb", **QT_MESSAGES_MARKED)
        if always_on:
            environment["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        self.program = self.start([program], environment, stderr=subprocess.PIPE)
        self.program_warnings = QtWarnings(self.program.stderr)

    def tool(self, *arguments):
        return subprocess.run(arguments, env=self.environment, capture_output=True, text=True,
                              timeout=PATIENCE).stdout.strip()

    def wait_for_window(self):
        def shown():
            if self.program.poll() is not None:
                raise Failure(f"the program ended with status {self.program.returncode}")
            found = self.tool("xdotool", "search", "--onlyvisible", "--name", "^Form1$").split()
            return found[0] if found else None
        window = eventually(shown, "the window Form1")
        eventually(lambda: self.tool("xdotool", "getwindowfocus") == window, "the window to take the focus")


# Qt marks its messages in what the program writes to its standard error, also where it would
# send them to the system's journal.
QT_MESSAGES_MARKED = {"QT_MESSAGE_PATTERN": "qt-message %{type}: %{message}", "QT_FORCE_STDERR_LOGGING": "1"}


class QtWarnings:
    """The program's Qt warnings, critical and fatal messages, read from its standard error as
    it writes them, which passes the rest on to the test's log. Those that Qt's own libraries
    print where the program cannot cause them are allowed, each named with its reason in
    tests/allowed-qt-warnings.txt, as for the tests in C++."""

    MARK = re.compile(r"^qt-message (?:warning|critical|fatal): (.*)$")

    def __init__(self, stream):
        with open(os.path.join(os.path.dirname(__file__), "..", "allowed-qt-warnings.txt")) as allowed:
            self.allowed = [re.compile(line.rstrip("\n")) for line in allowed
                            if line.strip() and not line.startswith("#")]
        self.warnings = []
        self.reader = threading.Thread(target=self.read, args=(stream,), daemon=True)
        self.reader.start()

    def read(self, stream):
        for line in iter(stream.readline, b""):
            text = line.decode(errors="replace").rstrip("\n")
            marked = self.MARK.match(text)
            if marked:
                self.warnings.append(marked.group(1))
            print(text, file=sys.stderr, flush=True)

    def unexpected(self):
        """Once the program has ended: the warnings that are not allowed."""
        self.reader.join(timeout=PATIENCE)
        return [warning for warning in self.warnings if not any(pattern.match(warning) for pattern in self.allowed)]


def read_until(descriptor, enough, failure):
    """Reads whole lines from a pipe until enough(lines) holds, and returns what it gave."""
    data = b""
    deadline = time.monotonic() + PATIENCE
    while True:
        lines = data.decode(errors="replace").split("\n")[:-1]
        result = enough(lines)
        if result:
            return result
        left = deadline - time.monotonic()
        chunk = os.read(descriptor, 4096) if left > 0 and select.select([descriptor], [], [], left)[0] else b""
        if not chunk:
            raise Failure(failure)
        data += chunk


def launcher_path():
    with open("/usr/share/dbus-1/services/org.a11y.Bus.service") as service:
        for line in service:
            if line.startswith("Exec="):
                return line[len("Exec="):].split()[0]
    return "/usr/libexec/at-spi-bus-launcher"


class ScreenReader:
    """An AT-SPI client in this process, as a screen reader is one."""

    def __init__(self, session_bus_address):
        # The client finds the accessibility bus through the session bus.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = session_bus_address
        for name in ("DISPLAY", "AT_SPI_BUS_ADDRESS"):
            os.environ.pop(name, None)
        import pyatspi
        from gi.repository import GLib
        self.pyatspi = pyatspi
        self.context = GLib.MainContext.default()
        self.value_changes = []
        desktop = pyatspi.Registry.getDesktop(0)

        def window():
            for application in desktop:
                if application is not None and application.name == "splitpanes":
                    for child in application:
                        if child is not None and child.name == "Form1":
                            return child
            return None
        self.window = eventually(window, "the program on the accessibility bus", self.pump)

    def listen_for_value_changes(self):
        # Only once the program is on the bus: it hears of listeners registered once it has
        # joined the bus, and asks for those registered before, but may miss one registered
        # while it joins.
        self.pyatspi.Registry.registerEventListener(self.heard, "object:property-change:accessible-value")

    def heard(self, event):
        self.value_changes.append(event.source.name)

    def pump(self):
        while self.context.pending():
            self.context.iteration(False)

    def named(self, name):
        def walk(node):
            if node is None:
                return None
            if node.name == name:
                return node
            for child in node:
                found = walk(child)
                if found is not None:
                    return found
            return None
        found = walk(self.window)
        if found is None:
            raise Failure(f"nothing named {name!r} in the window")
        return found

    def states(self, accessible):
        accessible.clearCache()
        return accessible.getState()

    def extents(self, accessible):
        return list(accessible.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS))

    def describe(self, accessible):
        value = ""
        try:
            v = accessible.queryValue()
            value = f" value {v.currentValue:g} in [{v.minimumValue:g}, {v.maximumValue:g}] step {v.minimumIncrement:g}"
        except NotImplementedError:
            value = " no value"
        return f"{accessible.getRoleName()} {accessible.name!r} {self.extents(accessible)}{value}"

    def settle(self):
        """Returns once every event the program sent before now has been handled here: a
        call to the program is answered after the events it sent earlier."""
        self.window.clearCache()
        _ = self.window.childCount
        self.pump()


def leave_by_exit(session, reader, checks):
    """Leaves by the Exit command found in the tree, clicked with the pointer: the program ends
    by itself, so that a sanitizer build checks it at exit. (Not Alt+E: while a screen reader
    listens, Qt's bridge holds a copy of each key event until the registry answers, and leaks
    the copies still held when the window closes.)"""
    exit_command = reader.named("Exit")
    checks.equal("role of 'Exit'", exit_command.getRoleName(), "menu item")
    x, y, width, height = reader.extents(exit_command)
    session.tool("xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "click", "1")
    try:
        status = session.program.wait(timeout=PATIENCE)
    except subprocess.TimeoutExpired:
        status = None
    checks.equal("exit status after Exit", status, 0)


class Checks:
    def __init__(self):
        self.failures = []

    def equal(self, what, actual, expected):
        ok = actual == expected
        print(f"{'PASS' if ok else 'FAIL'}: {what}: {actual!r}" + ("" if ok else f", expected {expected!r}"))
        if not ok:
            self.failures.append(what)


def main(run, cases):
    """Runs run(PROGRAM, CASE) from the command line and exits with its verdict."""
    if len(sys.argv) != 3 or sys.argv[2] not in cases:
        sys.exit(f"usage: {sys.argv[0]} PROGRAM {'|'.join(cases)}")
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1)
    # CTest's timeout and an interrupted run end the session like any other way out.
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, lambda *_: sys.exit("stopped by signal"))
    try:
        failures = run(sys.argv[1], sys.argv[2])
    except Failure as failure:
        failures = [str(failure)]
        print("FAIL:", failure)
    if failures:
        print(f"{len(failures)} check(s) failed")
        sys.exit(1)
    print("all checks passed")
