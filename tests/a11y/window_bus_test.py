#!/usr/bin/env python3
"""The window as a screen reader meets it.

Starts the real window program on an X display of its own, with a session
bus and the accessibility bus, presses keys as a user does (XTEST, through
xdotool) and reads what the window publishes through AT-SPI, as a screen
reader does; in-process tests cannot see what reaches the bus.

    window_bus_test.py TAVRIN_WINDOW

Exit status: 0 every case passed, 1 a case failed, 77 skipped (no Xvfb).
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

try:
    from gi.repository import Gio, GLib
except ImportError:
    Gio = GLib = None

SKIPPED = 77
TITLE = "Tavrin File Splitter & Joiner. v1.0"
ABOUT_TITLE = "For everyone who ever needed a file in pieces"
ABOUT_TEXT = "\n".join([
    "[ May your files always come back whole ]",
    "",
    "Tavrin File Splitter & Joiner. v1.0 ",
    "Splits files by size or by lines, and joins them again.",
    "",
    "- The Tavrin developers",
    "Anytown, Earth",
    "tavrin@example.org",
    "Date: 2026-12-15",
    "",
    "",
    "",
    " " * 24 + "[ OK ]",
])
# The longest anything here may take on a busy machine; a wait that runs
# out is a failure, never a pass.
PATIENCE = 30.0

# Set once the buses run (pyatspi finds its bus when imported).
pyatspi = None


class CaseFailed(Exception):
    pass


def wait_for(what, probe):
    """probe()'s first true value; fails the case with what when none comes."""
    deadline = time.monotonic() + PATIENCE
    while True:
        try:
            value = probe()
        except Exception:  # an object that went away meanwhile
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            raise CaseFailed(f"waited in vain for {what}")
        time.sleep(0.1)


class Desktop:
    """An X display with a window manager, a session bus and the
    accessibility bus, as a desktop with a screen reader has them; and the
    window program on it. Stops exactly the processes it started."""

    def __init__(self, window_program):
        self.window_program = window_program
        self.home = tempfile.mkdtemp(prefix="tavrin-a11y-")
        self.started = []  # (name, process), in the order started
        self.window = None
        runtime = os.path.join(self.home, "runtime")
        os.mkdir(runtime, 0o700)
        # Nothing of the user's is read or written: settings, caches and the
        # buses' sockets all live in the scratch home.
        self.env = dict(os.environ, HOME=self.home, XDG_RUNTIME_DIR=runtime,
                        XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                        XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                        LC_ALL="C.UTF-8")
        for name in ("AT_SPI_BUS_ADDRESS", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY"):
            self.env.pop(name, None)

    def start(self):
        self.env["DISPLAY"] = ":" + self._start_reporting(
            "Xvfb", ["Xvfb", "-displayfd", "{fd}", "-screen", "0", "1280x800x24",
                     "-nolisten", "tcp"])
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self._start_reporting(
            "session bus", ["dbus-daemon", "--session", "--nofork", "--print-address={fd}"])
        # Windows mapped before the window manager manages the screen are
        # never given the focus: wait for the command it runs once it does.
        ready = os.path.join(self.home, "window-manager-ready")
        self._start("window manager", ["openbox", "--startup", f"touch {ready}"])
        wait_for("the window manager", lambda: os.path.exists(ready))
        self._start("accessibility bus", ["/usr/libexec/at-spi-bus-launcher",
                                          "--launch-immediately", "--a11y=1"])
        # Asked for before it is there, the session bus would start one of
        # its own, which this fixture would not know to stop.
        wait_for("the accessibility bus", self._accessibility_bus_is_up)
        # This process reads the bus the window publishes on.
        os.environ.update(self.env)
        global pyatspi
        try:
            import pyatspi as imported
        except ImportError:
            raise CaseFailed("pyatspi is missing; scripts/setup-debian.sh installs python3-pyatspi")
        pyatspi = imported

    def stop(self):
        self.stop_window()
        for name, process in reversed(self.started):
            process.terminate()
            try:
                process.wait(timeout=PATIENCE)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self.started = []
        shutil.rmtree(self.home, ignore_errors=True)

    def start_window(self):
        """The window program, shown and active; its frame on the bus."""
        env = dict(self.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.window = subprocess.Popen([self.window_program], env=env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return wait_for("the window, active, on the accessibility bus", self._active_frame)

    def stop_window(self):
        if self.window is not None:
            self.window.terminate()
            self.window.wait()
            self.window = None

    def application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == self.window.pid:
                return app
        return None

    def keys(self, *keys):
        subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], env=self.env, check=True)

    def _active_frame(self):
        app = self.application()
        frame = child_with_role(app, pyatspi.ROLE_FRAME) if app else None
        return frame if frame and frame.getState().contains(pyatspi.STATE_ACTIVE) else None

    def _accessibility_bus_is_up(self):
        bus = Gio.DBusConnection.new_for_address_sync(
            self.env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
        try:
            reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                  "org.freedesktop.DBus", "NameHasOwner",
                                  GLib.Variant("(s)", ("org.a11y.Bus",)), None,
                                  Gio.DBusCallFlags.NONE, -1, None)
            return reply.unpack()[0]
        finally:
            bus.close_sync(None)

    def _start(self, name, command, **options):
        try:
            process = subprocess.Popen(command, env=self.env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL, **options)
        except FileNotFoundError:
            raise CaseFailed(f"{command[0]} is missing; scripts/setup-debian.sh installs it")
        self.started.append((name, process))
        return process

    def _start_reporting(self, name, command):
        """Starts command, which writes one line to the descriptor given as
        {fd}: the display number or the bus address. Returns that line."""
        reading, writing = os.pipe()
        command = [part.replace("{fd}", str(writing)) for part in command]
        try:
            self._start(name, command, pass_fds=(writing,))
        finally:
            os.close(writing)
        with os.fdopen(reading) as report:
            line = report.readline().strip()
        if not line:
            raise CaseFailed(f"{name} did not start")
        return line


def children(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield child


def child_with_role(node, role):
    return next((c for c in children(node)
                 if c.getRole() == role and c.getState().contains(pyatspi.STATE_SHOWING)), None)


def subtree(node):
    yield node
    for child in children(node):
        yield from subtree(child)


# What a screen reader takes as one control: it does not look inside these
# for the focus (Qt marks a tab bar's current tab as focused, always).
WHOLE = ("list", "combo box", "page tab list", "spin button")


def focused(node):
    """The innermost shown object that has the keyboard focus."""
    found = None
    for child in children(node):
        state = child.getState()
        if not state.contains(pyatspi.STATE_SHOWING):
            continue
        if state.contains(pyatspi.STATE_FOCUSED):
            found = child
        if child.getRoleName() in WHOLE:
            continue
        found = focused(child) or found
    return found


def focus_on(node, test):
    """The object in node that has the focus, when test says it is the one."""
    found = focused(node)
    return found if found is not None and test(found) else None


def read_box(box):
    """A notice or error box as a screen reader reads it out."""
    return {
        "dialog name": box.name,
        "dialog description": box.description,
        "static texts": [o.name for o in subtree(box) if o.getRole() == pyatspi.ROLE_LABEL],
        "images": [o.name for o in subtree(box) if o.getRole() == pyatspi.ROLE_IMAGE],
        "scroll bars": sum(1 for o in subtree(box) if o.getRole() == pyatspi.ROLE_SCROLL_BAR),
    }


def box_with_text(text, images=()):
    return {"dialog name": TITLE, "dialog description": text, "static texts": [text],
            "images": list(images), "scroll bars": 0}


def press(node, name):
    """Presses the shown button called name, as a screen reader's user does."""
    button = next(o for o in subtree(node) if o.getRole() == pyatspi.ROLE_PUSH_BUTTON
                  and o.name == name and o.getState().contains(pyatspi.STATE_SHOWING))
    action = button.queryAction()
    action.doAction([action.getName(i) for i in range(action.nActions)].index("Press"))


def shown_box(desktop):
    return wait_for("a notice or error box",
                    lambda: child_with_role(desktop.application(), pyatspi.ROLE_DIALOG))


def notice_on_an_empty_split(desktop):
    press(desktop.start_window(), "Split")
    return read_box(shown_box(desktop)), box_with_text("Enter input filename.")


def join_tab_with(desktop, folder_name):
    """The window on its Join File tab with one file in its list, chosen in
    the real file dialog; returns the frame and the file's path."""
    folder = os.path.join(desktop.home, folder_name)
    os.mkdir(folder)
    entry = os.path.join(folder, "piece.bin")
    with open(entry, "wb") as piece:
        piece.write(b"piece")
    frame = desktop.start_window()
    desktop.keys("ctrl+Tab", "ctrl+Tab")
    tabs = next(o for o in subtree(frame) if o.getRole() == pyatspi.ROLE_PAGE_TAB_LIST)
    # A tab bar is named by its current tab.
    wait_for("the Join File tab", lambda: tabs.name == "Join File")
    # Select Files, and the file named in the real file dialog. The name goes
    # into the field that has the focus through the bus, not typed, so that no
    # completion list opens over the field to take the Return key.
    desktop.keys("alt+s")
    dialog = wait_for("the file dialog", lambda: child_with_role(desktop.application(),
                                                                 pyatspi.ROLE_DIALOG))
    name = wait_for("the focus on the file name",
                    lambda: focus_on(dialog, lambda f: f.getRole() == pyatspi.ROLE_TEXT))
    name.queryEditableText().setTextContents(entry)
    desktop.keys("Return")
    files = next(o for o in subtree(frame) if o.name == "Files to join")
    wait_for("the file in the join list", lambda: [c.name for c in children(files)] == [entry])
    return frame, entry


def set_output(frame, path):
    output = next(o for o in subtree(frame) if o.getRole() == pyatspi.ROLE_TEXT
                  and o.name == "Output Filename" and o.getState().contains(pyatspi.STATE_SHOWING))
    output.queryEditableText().setTextContents(path)


def error_for_a_join_entry_that_is_gone(desktop):
    frame, entry = join_tab_with(desktop, "join")
    os.remove(entry)
    set_output(frame, os.path.join(os.path.dirname(entry), "joined.bin"))
    press(frame, "Join")
    # The icon says "Error" to those who do not see it.
    return read_box(shown_box(desktop)), box_with_text(
        f'Cannot open file "{entry}". No such file or directory.', images=["Error"])


def question_before_replacing_a_file(desktop):
    frame, entry = join_tab_with(desktop, "replace")
    existing = os.path.join(os.path.dirname(entry), "joined.bin")
    with open(existing, "wb") as output:
        output.write(b"mine")
    set_output(frame, existing)
    press(frame, "Join")
    box = shown_box(desktop)
    read = read_box(box)
    # The buttons as read out, and the one the Return key would press.
    read["buttons"] = [o.name for o in subtree(box) if o.getRole() == pyatspi.ROLE_PUSH_BUTTON]
    read["focus"] = wait_for("the focus on a button", lambda: focus_on(
        box, lambda f: f.getRole() == pyatspi.ROLE_PUSH_BUTTON)).name
    expected = box_with_text(f"{existing} already exists. Do you want to replace it?",
                             images=["Question"])
    expected.update({"buttons": ["Yes", "No"], "focus": "No"})
    return read, expected


def about_balloon(desktop):
    desktop.start_window()
    desktop.keys("F1")
    balloon = wait_for("the About balloon", lambda: child_with_role(desktop.application(),
                                                                    pyatspi.ROLE_TOOL_TIP))
    read = {"role": balloon.getRoleName(), "name": balloon.name,
            "description": balloon.description}
    return read, {"role": "tool tip", "name": ABOUT_TITLE, "description": ABOUT_TEXT}


def tab_walks_every_tab(desktop):
    """The controls the Tab key visits on each tab, from the tab bar round
    to it again, as their names are read out."""
    frame = desktop.start_window()
    walks = {}
    for tab in ("Split Binary File", "Split Text File", "Join File"):
        if walks:
            desktop.keys("Right")
        bar = wait_for(f"the focus on the tab bar, on {tab}", lambda: focus_on(
            frame, lambda f: f.getRole() == pyatspi.ROLE_PAGE_TAB_LIST and f.name == tab))
        walk, last = [], bar
        while len(walk) < 20:
            desktop.keys("Tab")
            last = wait_for("the focus to move on", lambda: focus_on(frame, lambda f: f != last))
            if last.getRole() == pyatspi.ROLE_PAGE_TAB_LIST:
                break
            walk.append(last.name)
        walks[tab] = walk
    # Each "..." right after its field, the arrows and the scissors right
    # after the list; the rest in the design's order. (A combo box is named
    # by its current item.)
    return walks, {
        "Split Binary File": ["Input Filename", "Choose input file", "KB", "Split Size",
                              "Add recovery data", "Lost pieces the recovery data rebuilds",
                              "Split",
                              "Output Directory", "Choose output folder", "Exit"],
        "Split Text File": ["Input Filename", "Choose input file", "Output Directory",
                            "Choose output folder", "Lines Per File",
                            "Repeat first line in every file", "Split", "Exit"],
        "Join File": ["Files to join", "Move up", "Move down", "Remove", "Output Filename",
                      "Choose output file", "Select Files", "Join", "Clear List", "Exit"],
    }


CASES = [
    ("a notice is read out: Split with no input", notice_on_an_empty_split),
    ("an error box is read out: a join entry that is gone", error_for_a_join_entry_that_is_gone),
    ("a question is read out, No first: a join onto a file", question_before_replacing_a_file),
    ("the About balloon is read out with its title and text", about_balloon),
    ("Tab reaches every control, each \"...\" right after its field", tab_walks_every_tab),
]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    if shutil.which("Xvfb") is None:
        print("SKIPPED: Xvfb is missing, so the window cannot be shown "
              "(scripts/setup-debian.sh installs it)")
        return SKIPPED
    if Gio is None:
        print("FAIL python3-gi is missing; scripts/setup-debian.sh installs it with python3-pyatspi")
        return 1
    desktop = Desktop(os.path.abspath(sys.argv[1]))
    failures = 0
    # A signal from CTest's timeout still stops what was started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        desktop.start()
        for name, case in CASES:
            try:
                read, expected = case(desktop)
                passed = read == expected
            except CaseFailed as failure:
                read, expected, passed = str(failure), None, False
            finally:
                desktop.stop_window()
            print(f"{'ok  ' if passed else 'FAIL'} {name}")
            if not passed:
                failures += 1
                print(f"     read:     {read!r}\n     expected: {expected!r}")
    except CaseFailed as failure:
        print(f"FAIL {failure}")
        failures += 1
    finally:
        desktop.stop()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
