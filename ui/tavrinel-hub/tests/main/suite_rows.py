#!/usr/bin/python3
"""The start centre with the real broker and editors of one program folder,
on an X server of its own under openbox, used as a person uses it: xdotool
input, the broker's lists read by a python3 client of its wire, the
clipboard read by xclip, the active window by xprop.

usage: suite_rows.py BIN [ROW…]    the build's program folder; the rows
                                   named (their functions), or all

The live window publishes no accessibility tree here, so what a row shows is
told by what it does: the editor it starts, the path it copies, the list the
broker keeps, the window it activates. Each program, the editors the broker
starts among them, writes its frame log to the row's folder
(TAVRINEL_FRAME_LOG), and each input is sent once the frame that took the
one before is shown. Prints one line a row; ends with 1 when a row fails, 77
when a tool is missing.
"""
import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../../../kernel/testing"))
sys.path.insert(0, HERE)
import broker_peer  # noqa: E402
from frame_log import FRAME  # noqa: E402
from x_server import XServer  # noqa: E402

BIN = os.path.abspath(sys.argv[1])
failures = []

# Places in the 1440 × 900 window, from the committed scene texts.
RAIL_RECENT = (110, 106)
RAIL_CURRENT = (110, 208)
RAIL_RECOVERY = (110, 310)  # present while copies wait
RAIL_VIZAZA = (110, 369)  # without the recovery item
RAIL_TEMPLATES = (110, 139)
# The templates page: the source filters, the first two cards (their middles)
# and the first card's picture.
SOURCE_MINE = (314, 345)
SOURCE_ORG = (314, 376)
CARDS = ((514, 240), (743, 240))
FIRST_PICTURE = (417, 157, 194, 88)
RECENT_TOPS = (150, 192, 234)  # one group of rows on the Recent page
RECENT_ROW_Y = tuple(top + 20 for top in RECENT_TOPS)
RETRY = (1375, 887)  # the status bar's "Повторить"
CURRENT_CONTINUE = ((1334, 171), (1334, 227))
RECOVERY_OPEN = ((993, 278), (993, 342))
# The row menu opens at the pointer; its items below it.
MENU_COPY_PATH = (60, 81)
MENU_REMOVE = (60, 141)
# The home page's first recent row, and "Вернуть" in the notice that a
# removal of "Бюджет.docx" leaves (centred, as wide as its text).
HOME_ROW_Y = 464
UNDO = (786, 835)


SHOTS = os.environ.get("HUB_SUITE_SHOTS")
SHOT_SERVER = []


def check(row, ok, detail=""):
    if not ok and SHOTS and SHOT_SERVER:
        subprocess.run(["import", "-window", "root", os.path.join(SHOTS, "%02d.png" % len(failures))],
                       env=SHOT_SERVER[0].env())
    print(("ok   " if ok else "FAIL ") + row + ("" if ok else ": " + str(detail)[:2000]), flush=True)
    if not ok:
        failures.append(row)
    return ok


def wait_for(what, timeout=60, step=0.1):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        got = what()
        if got:
            return got
        time.sleep(step)
    return None


# The folder the running row's programs write their frame logs to.
FRAMES = [None]


def frame_lines(pid):
    """The frame lines the process wrote to its log, oldest first."""
    lines = []
    for path in glob.glob(os.path.join(FRAMES[0] or "/nonexistent", "*.%d.log" % pid)):
        with open(path, encoding="utf-8", errors="replace") as f:
            lines += [line.rstrip("\n") for line in f if FRAME.match(line)]
    return lines


def window_pid(window):
    r = subprocess.run(["xprop", "-id", str(window), "_NET_WM_PID"], capture_output=True, text=True,
                       env=SHOT_SERVER[0].env())
    try:
        return int(r.stdout.rsplit("=", 1)[1])
    except (IndexError, ValueError):
        return None


class Frames:
    """The frame log of the program a window belongs to."""

    def __init__(self, window):
        self.pid = window_pid(window)

    def last(self):
        lines = frame_lines(self.pid) if self.pid else []
        return lines[-1] if lines else ""

    def counts(self):
        """(frames shown, inputs taken) as the last frame said."""
        m = FRAME.match(self.last())
        return (int(m.group(1)), int(m.group(2))) if m else (0, 0)

    def taking(self, inputs, timeout=30):
        """Waits for a frame shown once `inputs` key and button events were taken."""
        return wait_for(lambda: self.counts()[1] >= inputs, timeout, 0.02)

    def after(self, frames, timeout=30):
        return wait_for(lambda: self.counts()[0] > frames, timeout, 0.02)

    def settled(self, timeout=60):
        """Waits for a frame drawn with no worker at its task: its settled state."""
        return wait_for(lambda: (lambda line: line and not line.endswith(" busy"))(self.last()), timeout, 0.02)


def drawn(window, timeout=60):
    """Waits for the window's program to show its first frame, settled; its frame log."""
    frames = Frames(window)
    wait_for(lambda: frames.counts()[0] >= 1, timeout, 0.02)
    frames.settled(timeout)
    return frames


def paragraphs(path):
    import docx
    try:
        return [p.text for p in docx.Document(path).paragraphs]
    except Exception:  # a file being written is read again
        return []


class Row:
    """A fresh home, runtime folder and profile; whatever the row started is ended with it."""

    def __init__(self, server, settings="welcome\tdone\n"):
        self.server = server
        self.root = tempfile.mkdtemp(prefix="tavrinel-hub-suite-")
        self.home = os.path.join(self.root, "home")
        self.docs = os.path.join(self.home, "Documents")
        self.runtime = os.path.join(self.root, "runtime")
        self.profile = os.path.join(self.root, "profile")
        self.frames = os.path.join(self.root, "frames")
        FRAMES[0] = self.frames
        os.makedirs(self.frames)
        os.makedirs(self.docs)
        os.makedirs(self.runtime, mode=0o700)
        os.makedirs(self.profile, mode=0o700)
        # Past the first-run welcome, which would cover the pages.
        with open(os.path.join(self.profile, "settings.tsv"), "w", encoding="utf-8") as f:
            f.write(settings)
        self.started = []

    def env(self):
        e = {k: v for k, v in os.environ.items() if not k.startswith(("QUOBRIX_", "XDG_", "TAVRINEL_", "DISPLAY"))}
        e.update(DISPLAY=self.server.display, HOME=self.home, XDG_RUNTIME_DIR=self.runtime,
                 XDG_CONFIG_HOME=os.path.join(self.root, "config"), QUOBRIX_PROFILE=self.profile,
                 QUOBRIX_UPDATE_NO_AUTO="", TAVRINEL_NO_SYSTEM_FONTS="1", TZ="UTC", LC_ALL="C.UTF-8",
                 TAVRINEL_FRAME_LOG=self.frames)
        return e

    def start(self, program, args=()):
        p = subprocess.Popen([os.path.join(BIN, program)] + list(args), cwd=self.home, env=self.env(),
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.started.append(p)
        return p

    def ours(self, program, *words):
        """Processes of the folder's program on this row's profile whose arguments hold every word."""
        path = os.path.join(BIN, program).encode()
        mark = b"QUOBRIX_PROFILE=" + self.profile.encode()
        found = []
        for pid in (int(d) for d in os.listdir("/proc") if d.isdigit()):
            try:
                args = open(f"/proc/{pid}/cmdline", "rb").read().split(b"\0")
                environ = open(f"/proc/{pid}/environ", "rb").read().split(b"\0")
            except OSError:
                continue
            named = args and args[0] == path
            mine = mark in environ or (b"--profile" in args and self.profile.encode() in args)
            if named and mine and all(w.encode() in args for w in words):
                found.append(pid)
        return found

    def window_of(self, pid, timeout=60):
        def found():
            r = self.server.x("search", "--all", "--onlyvisible", "--pid", pid, "--class", "TavrinelWindow")
            return int(r.stdout.split()[0]) if r.stdout.split() else None
        return wait_for(found, timeout)

    def broker(self):
        return self.ours("tavrinel-broker")

    def recent(self):
        """The broker's shared list, or None while it does not answer."""
        try:
            return broker_peer.recent(self.runtime, self.profile) or []
        except (OSError, ValueError):
            return None

    def recent_paths(self):
        got = self.recent()
        return None if got is None else [e["path"] for e in got]

    def live(self):
        try:
            return broker_peer.live_documents(self.runtime, self.profile)
        except (OSError, ValueError):
            return None

    def copies(self):
        """The copies written whole: each with its description beside it."""
        folder = os.path.join(self.profile, "recovery")
        try:
            names = set(os.listdir(folder))
        except OSError:
            return []
        return sorted(n for n in names if n.startswith("v2-") and not n.endswith(".txt") and
                      os.path.splitext(n)[0] + ".txt" in names)

    def document(self, name, text="Бюджет на год"):
        import docx
        made = docx.Document()
        made.add_paragraph(text)
        path = os.path.join(self.docs, name)
        made.save(path)
        return path

    def end(self):
        for p in self.started:
            if p.poll() is None:
                p.kill()
            p.wait()
        # The broker of this profile and the editors it started.
        for program in ("tavrinel-write", "tavrinel-vizaza", "tavrinel-broker", "tavrinel-hub"):
            for pid in self.ours(program):
                try:
                    os.kill(pid, signal.SIGKILL)
                except OSError:
                    pass
        shutil.rmtree(self.root, ignore_errors=True)


class Server(XServer):
    """An Xvfb with openbox, which keeps _NET_ACTIVE_WINDOW."""

    def __init__(self):
        super().__init__()
        self.wm = self.window_manager(self.env())

    def env(self):
        return {"DISPLAY": self.display, "PATH": os.environ["PATH"], "LC_ALL": "C.UTF-8"}

    def x(self, *args):
        # A call that hangs (windowactivate --sync on a window that is never
        # made active) is a failed call: the row's own checks tell what it missed.
        command = ["xdotool"] + [str(a) for a in args]
        try:
            return subprocess.run(command, capture_output=True, text=True, timeout=30, env=self.env())
        except subprocess.TimeoutExpired:
            print("xdotool %s: no answer in 30 s" % " ".join(command[1:]), flush=True)
            return subprocess.CompletedProcess(command, 124, "", "")

    def front(self, window):
        self.x("windowactivate", "--sync", window)

    def pointer(self):
        got = dict(part.split(":", 1) for part in self.x("getmouselocation").stdout.split() if ":" in part)
        return got.get("x"), got.get("y")

    def click(self, window, at, button=1, repeat=1):
        """The click once the frame with the pointer over its place is shown,
        waited for by the frame that took its presses and releases. A right
        click comes to the window as a context menu's request, which the log
        does not count: its caller waits for what it opens."""
        self.front(window)
        frames = Frames(window)
        shown, taken = frames.counts()
        was = self.pointer()
        self.x("mousemove", "--window", window, at[0], at[1])
        if self.pointer() != was:
            frames.after(shown)
        self.x("click", "--repeat", repeat, "--delay", 80, button)
        if button == 1:
            frames.taking(taken + 2 * repeat)

    def keys(self, window, *names):
        """Each key once the frame that took the one before is shown."""
        self.front(window)
        frames = Frames(window)
        for name in names:
            taken = frames.counts()[1]
            self.x("key", name)
            frames.taking(taken + 1)

    def type(self, window, text):
        """The text, waited for by the frame that took its last letter (each letter one input)."""
        self.front(window)
        frames = Frames(window)
        taken = frames.counts()[1]
        self.x("type", "--delay", 40, text)
        frames.taking(taken + len(text))

    def active(self):
        r = subprocess.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"], capture_output=True, text=True, env=self.env())
        try:
            return int(r.stdout.rsplit(" ", 1)[1], 16)
        except (IndexError, ValueError):
            return None

    def clipboard(self):
        try:
            r = subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True, timeout=5,
                               env=self.env())
            return r.stdout.decode("utf-8", "replace") if r.returncode == 0 else None
        except subprocess.TimeoutExpired:
            return None

    def end(self):
        self.wm.kill()
        self.wm.wait()
        super().end()


SCENES = os.path.join(HERE, "../data/scenes")
# Boxes of text in the committed scene pictures (1440 × 900, scale 1, light)
# that a live window draws at the same place: "сегодня," of the time cell on
# the Recent page, 12 below a row's top; on the recovery page, 250 and 314
# the tops of the first two cards, each card's badge and the start of its
# second line.
TODAY = ("recent-light", (826, 234, 46, 17), 12)
RECOVERY_TOPS = (250, 314)
BADGE = {"write": ("recovery-light", (266, 266, 24, 24), 16), "vizaza": ("recovery-light", (266, 330, 24, 24), 16)}
AUTOSAVED = {"write": ("recovery-light", (304, 280, 123, 16), 30),  # "Duver · автосохранено"
             "vizaza": ("recovery-light", (304, 344, 127, 16), 30)}  # "Vizaza · автосохранено"


class Picture:
    """An RGB picture read back through ImageMagick."""

    def __init__(self, path):
        size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True).stdout.split()
        self.width, self.height = (int(v) for v in size) if len(size) == 2 else (0, 0)
        self.data = subprocess.run(["convert", path, "-alpha", "off", "rgb:-"], capture_output=True).stdout

    def crop(self, x, y, w, h):
        if x < 0 or y < 0 or x + w > self.width or y + h > self.height:
            return None
        return b"".join(self.data[((y + r) * self.width + x) * 3:((y + r) * self.width + x + w) * 3] for r in range(h))


# The status bar's start as the window draws that message first (made by
# the program, looked at).
NO_BROKER = (os.path.join(HERE, "../data/status-no-broker.png"), (10, 876, 316, 19))
SCENE_PICTURES = {}


def scene_crop(name, box):
    if name not in SCENE_PICTURES:
        SCENE_PICTURES[name] = Picture(os.path.join(SCENES, name + ".png"))
    return SCENE_PICTURES[name].crop(*box)


def capture(server, window, folder):
    """The window as drawn, the pointer moved off its rows first."""
    server.front(window)
    frames = Frames(window)
    shown = frames.counts()[0]
    was = server.pointer()
    server.x("mousemove", "--window", window, 700, 880)
    if server.pointer() != was:
        frames.after(shown)
    frames.settled()
    path = os.path.join(folder, "capture.png")
    subprocess.run(["import", "-window", str(window), path], env=server.env())
    return Picture(path)


def shows(picture, piece, top):
    """Whether the live picture shows the scene's piece in the row starting at `top`."""
    name, box, below = piece
    want = scene_crop(name, box)
    return want is not None and picture.crop(box[0], top + below, box[2], box[3]) == want


def name_of(server, window):
    return server.x("getwindowname", window).stdout.strip()


def start_hub(row):
    hub = row.start("tavrinel-hub")
    window = row.window_of(hub.pid)
    # The route is set once the broker answers.
    up = window and wait_for(lambda: row.broker() and row.recent_paths() is not None, 30)
    if window:
        drawn(window)
    return hub, window, bool(up)


def lists(window, files=None, live=None, timeout=30):
    """Waits until the hub's frame shows the recent list (`files` rows) or
    the running documents (`live`) as the broker last gave them."""
    frames = Frames(window)

    def count(word):
        parts = frames.last().split()
        return int(parts[parts.index(word) + 1]) if word in parts else 0
    return wait_for(lambda: (files is None or count("files") == files) and (live is None or count("live") == live),
                    timeout, 0.05)


def open_with_dialog(server, window, down):
    """Ctrl+O, the entry `down` places into ~/Documents, Enter."""
    server.keys(window, "ctrl+o")
    frames = Frames(window)
    wait_for(lambda: " file-dialog" in frames.last() and not frames.last().endswith(" busy"), 30, 0.02)
    server.keys(window, *(["Down"] * down), "Return")


def menu_item(server, window, row_y, item):
    at = (400, row_y)
    server.click(window, at, button=3)
    # No menu opens over a row the list does not show yet: the caller tries again.
    wait_for(lambda: " row-menu" in Frames(window).last(), 5, 0.02)
    server.click(window, (at[0] + item[0], at[1] + item[1]))


def broker_route_rows(server):
    """Ctrl+O in the hub to the writer through the broker; the broker killed
    and started again, and the failed launch retried."""
    row = Row(server)
    try:
        first = row.document("Бюджет.docx")
        second = row.document("Второй.docx")
        hub, window, up = start_hub(row)
        if not check("the hub starts with the broker beside it", window and up, (window, row.broker())):
            return
        open_with_dialog(server, window, 1)
        writer = wait_for(lambda: row.ours("tavrinel-write", first), 60)
        shown = row.window_of(writer[0]) if writer else None
        check("a file chosen with Ctrl+O opens in the real writer", shown is not None, writer)
        listed = []

        def holds():
            listed[:] = row.live() or []
            return any(d["path"] == first and d["window_id"] == str(shown) for d in listed)
        check("the broker's live list holds it with the writer's window id", wait_for(holds, 30), listed)
        check("the broker's recent list holds it", wait_for(lambda: first in (row.recent_paths() or []), 30),
              row.recent_paths())
        # The hub's list shows it once its poll takes the change: its row's path copied.
        server.click(window, RAIL_RECENT)
        got = wait_for(lambda: (menu_item(server, window, RECENT_ROW_Y[0], MENU_COPY_PATH),
                                server.clipboard() == first)[1], 30, 1)
        check("the hub's recent list shows it after its poll", got, server.clipboard())

        # The broker killed: the launches are not lost; once the broker runs
        # again "Повторить" opens the file, in one editor.
        for pid in row.broker():
            os.kill(pid, signal.SIGKILL)
        wait_for(lambda: not row.broker(), 10)
        # Asked twice: the second finds no broker to connect to. Each
        # launch has ended once the hub's frame is drawn with no worker busy.
        for _ in range(2):
            open_with_dialog(server, window, 2)
            Frames(window).settled()
        check("with the broker killed the launches open nothing", not row.ours("tavrinel-write", second),
              row.ours("tavrinel-write", second))
        row.start("tavrinel-broker", ["--profile", row.profile])
        wait_for(lambda: row.recent_paths() is not None, 30)
        server.click(window, RETRY)
        opened = wait_for(lambda: row.ours("tavrinel-write", second), 60)
        check("with the broker running again «Повторить» opens the file", opened, opened)
        # Every launch answered: the editor's window drawn, the hub's frame with none waiting.
        if opened and row.window_of(opened[0]):
            drawn(row.window_of(opened[0]))
        Frames(window).settled()
        check("the retried launches of one file start one editor", len(row.ours("tavrinel-write", second)) == 1,
              row.ours("tavrinel-write", second))
    finally:
        row.end()


def broker_gone_rows(server):
    """With the broker killed before any launch, the launch shows that the
    broker cannot be reached; once it runs again "Повторить" opens the file."""
    row = Row(server)
    try:
        budget = row.document("Бюджет.docx")
        hub, window, up = start_hub(row)
        if not check("the hub starts with the broker beside it", window and up, (window, row.broker())):
            return
        for pid in row.broker():
            os.kill(pid, signal.SIGKILL)
        wait_for(lambda: not row.broker(), 10)
        open_with_dialog(server, window, 1)
        want = Picture(NO_BROKER[0]).crop(0, 0, NO_BROKER[1][2], NO_BROKER[1][3])
        said = wait_for(lambda: capture(server, window, row.root).crop(*NO_BROKER[1]) == want, 15, 0.5)
        check("the launch shows «Не удалось подключиться к брокеру; повторите команду»", said and
              not row.ours("tavrinel-write", budget), row.ours("tavrinel-write", budget))
        row.start("tavrinel-broker", ["--profile", row.profile])
        wait_for(lambda: row.recent_paths() is not None, 30)
        server.click(window, RETRY)
        opened = wait_for(lambda: row.ours("tavrinel-write", budget), 60)
        check("with the broker running again «Повторить» opens the file", opened, opened)
    finally:
        row.end()


def recent_rows(server):
    """The Recent page's rows over the real broker and writer."""
    row = Row(server)
    try:
        budget = row.document("Бюджет.docx")
        report = row.document("Отчёт.docx", "Отчёт")
        hub, window, up = start_hub(row)
        if not check("the hub starts with the broker beside it", window and up, (window, row.broker())):
            return
        # Both put on the shared list as an editor does, the report last.
        for path in (budget, report):
            broker_peer.call(row.runtime, row.profile, 3,
                             broker_peer.text(path) + broker_peer.text("write") +
                             broker_peer.text(os.path.basename(path)))
            # The list's times are whole seconds: the next one in the next second.
            second = int(time.time())
            wait_for(lambda: int(time.time()) > second, 5, 0.05)
        lists(window, files=2)
        server.click(window, RAIL_RECENT)

        # The newest row first: its path on the clipboard from the row menu.
        got = wait_for(lambda: (menu_item(server, window, RECENT_ROW_Y[0], MENU_COPY_PATH),
                                server.clipboard() == report)[1], 30, 1)
        check("a right click opens the row menu; «Копировать путь» copies the row's path", got, server.clipboard())

        server.click(window, (400, RECENT_ROW_Y[0]), repeat=2)
        writer = wait_for(lambda: row.ours("tavrinel-write", report), 60)
        shown = row.window_of(writer[0]) if writer else None
        check("a double click on a recent row opens it in the writer", shown is not None, writer)
        if shown:
            drawn(shown)
            server.type(shown, "Итог ")
            # The save in a later second than the open, so its time tells it.
            before = int(time.time())
            wait_for(lambda: int(time.time()) > before, 5, 0.05)
            server.keys(shown, "ctrl+s")
            saved = wait_for(lambda: "Итог" in " ".join(paragraphs(report)), 30)
            check("Ctrl+S in the writer saves the file", saved, paragraphs(report))
            entry = []

            def touched():
                entry[:] = [e for e in row.recent() or [] if e["path"] == report]
                return entry and entry[0]["last_opened"] >= before
            check("the save reaches the shared list with its time", wait_for(touched, 30), entry)
            # The saved document heads the list; its time cell reads "сегодня, …".
            server.click(window, RAIL_RECENT)
            server.click(window, (400, RECENT_ROW_Y[1]))
            shot = wait_for(lambda: (lambda p: p if shows(p, TODAY, RECENT_TOPS[0]) else None)(
                capture(server, window, row.root)), 15, 0.5)
            menu_item(server, window, RECENT_ROW_Y[0], MENU_COPY_PATH)
            check("after the save its row reads «сегодня, HH:MM»", shot and server.clipboard() == report,
                  server.clipboard())

        # Ctrl+F, "бюдж" and Enter open the one match.
        server.click(window, RAIL_RECENT)
        server.keys(window, "ctrl+f")
        server.type(window, "бюдж")
        # The list filtered to its one match.
        lists(window, files=1)
        # Enter once the list shows the one match: a writer of its own, or
        # the running one's live list, holds it.
        server.keys(window, "Return")
        opened = wait_for(lambda: row.ours("tavrinel-write", budget) or
                          any(d["path"] == budget for d in row.live() or []), 30)
        check("Ctrl+F «бюдж» and Enter open the match", opened, row.live())
        server.keys(window, "Escape")

    finally:
        row.end()


def undo_rows(server):
    """"Убрать из списка" on the home page takes the row off the shared
    list; "Вернуть" in the notice brings it back."""
    row = Row(server)
    try:
        budget = row.document("Бюджет.docx")
        hub, window, up = start_hub(row)
        if not check("the hub starts with the broker beside it", window and up, (window, row.broker())):
            return
        broker_peer.call(row.runtime, row.profile, 3, broker_peer.text(budget) + broker_peer.text("write") +
                         broker_peer.text("Бюджет.docx"))
        lists(window, files=1)
        menu_item(server, window, HOME_ROW_Y, MENU_REMOVE)
        gone = wait_for(lambda: row.recent_paths() == [], 15)
        check("«Убрать из списка» takes the row off the broker's list", gone, row.recent_paths())
        server.click(window, UNDO)
        back = wait_for(lambda: row.recent_paths() == [budget], 15)
        check("«Вернуть» in the notice brings the row back", back, row.recent_paths())
    finally:
        row.end()


def current_rows(server):
    """Two running editors on the Current page; each "Продолжить" activates its window."""
    row = Row(server)
    try:
        report = row.document("Отчёт.docx", "Отчёт")
        hub, window, up = start_hub(row)
        if not check("the hub starts with the broker beside it", window and up, (window, row.broker())):
            return
        open_with_dialog(server, window, 1)
        writer = wait_for(lambda: row.ours("tavrinel-write", report), 60)
        written = row.window_of(writer[0]) if writer else None
        if written:
            drawn(written)
        server.click(window, RAIL_VIZAZA)
        sheet = wait_for(lambda: row.ours("tavrinel-vizaza"), 60)
        windows = {written, row.window_of(sheet[0]) if sheet else None}
        windows.discard(None)
        if not check("a writer and a spreadsheet run", len(windows) == 2, (writer, sheet)):
            return
        wait_for(lambda: len({d["window_id"] for d in row.live() or []}) == 2, 30)
        server.click(window, RAIL_CURRENT)
        lists(window, live=2, timeout=60)
        Frames(window).settled()
        reached = []
        for place in CURRENT_CONTINUE:
            server.click(window, place)
            wait_for(lambda: server.active() in windows, 10)
            reached.append(server.active())
        check("«Продолжить» on each card makes its editor's window the active one",
              set(reached) == windows, (reached, windows))
    finally:
        row.end()


def recovery_rows(server):
    """Copies left by killing the real editors after an autosave; the
    recovery page starts the editor of each, which takes its copy up."""
    row = Row(server)
    try:
        writer = row.start("tavrinel-write")
        shown = row.window_of(writer.pid)
        if shown:
            drawn(shown)
            server.type(shown, "Несохранённый текст")
        copy = wait_for(lambda: row.copies(), 30)
        check("the writer leaves a copy after an edit", copy, row.copies())
        writer.kill()
        writer.wait()
        # The copies' times are whole seconds: the spreadsheet's in a later one.
        second = int(time.time())
        wait_for(lambda: int(time.time()) > second, 5, 0.05)
        sheet = row.start("tavrinel-vizaza")
        shown = row.window_of(sheet.pid)
        if shown:
            drawn(shown)
            server.type(shown, "42")
            server.keys(shown, "Return")
        both = wait_for(lambda: len(row.copies()) == 2, 30)
        check("the spreadsheet leaves a copy about 5 s after an edit", both, row.copies())
        sheet.kill()
        sheet.wait()
        for pid in row.broker():
            os.kill(pid, signal.SIGKILL)
        if not both:
            return

        hub, window, up = start_hub(row)
        if not check("the hub starts", window is not None):
            return
        server.click(window, RAIL_RECOVERY)
        order = []

        def listed():
            page = capture(server, window, row.root)
            order[:] = [[app for app in ("write", "vizaza") if shows(page, BADGE[app], top) and
                         shows(page, AUTOSAVED[app], top)] for top in RECOVERY_TOPS]
            return order == [["vizaza"], ["write"]]
        # The recovery worker lists the copies after the page is first drawn.
        wait_for(listed, 20, 0.2)
        check("the recovery page lists both copies newest first: the spreadsheet's, then the writer's, each "
              "«… · автосохранено …»", order == [["vizaza"], ["write"]], order)
        # Newest first: the spreadsheet's copy heads the page.
        server.click(window, RECOVERY_OPEN[0])
        sheet = wait_for(lambda: row.ours("tavrinel-vizaza"), 60)
        shown = row.window_of(sheet[0]) if sheet else None
        check("«Открыть» on the first copy starts the spreadsheet", shown is not None, sheet)
        # A restored book is unsaved work: its title carries the mark.
        title = wait_for(lambda: "•" in name_of(server, shown) and name_of(server, shown), 30) if shown else None
        check("the spreadsheet offers its copy", title, name_of(server, shown) if shown else None)
        server.front(window)
        server.click(window, RECOVERY_OPEN[1])
        writer = wait_for(lambda: row.ours("tavrinel-write"), 60)
        shown = row.window_of(writer[0]) if writer else None
        title = wait_for(lambda: "(восстановлен)" in name_of(server, shown) and name_of(server, shown), 30) \
            if shown else None
        check("«Открыть» on the writer's copy starts the writer, which offers it", title,
              (writer, name_of(server, shown) if shown else None))
    finally:
        row.end()


def ink_and_white(picture, box, ink=200):
    """The counts of grey ink (no colour: an application's letter is not
    ink) and of near-white pixels in the box."""
    data = picture.crop(*box) or b""
    dark = white = 0
    for i in range(0, len(data), 3):
        r, g, b = data[i], data[i + 1], data[i + 2]
        dark += max(r, g, b) < ink and max(r, g, b) - min(r, g, b) < 40
        white += r > 245 and g > 245 and b > 245
    return dark, white


def template_rows(server):
    """Templates the user and the organisation keep as files: cards under
    their source with the first page as picture, a new document from each in
    its editor, and a damaged one's error in the editor's window."""
    import docx
    import openpyxl
    row = Row(server)
    try:
        mine = os.path.join(row.profile, "templates")
        org = os.path.join(row.root, "org")
        os.makedirs(os.path.join(mine, "Архив"))
        os.makedirs(org)
        made = docx.Document()
        made.add_paragraph("Шаблонный текст отчёта")
        made.save(os.path.join(mine, "Отчёт.DOCX"))
        with open(os.path.join(mine, "заметки.txt"), "w") as f:
            f.write("не шаблон")
        book = openpyxl.Workbook()
        book.active["A1"] = "Смета на ремонт"
        book.template = True
        book.save(os.path.join(org, "Смета.XLTX"))
        with open(os.path.join(org, "Испорченный.docx"), "wb") as f:
            f.write(b"PK\x03\x04 not a package")
        os.symlink(os.path.join(org, "gone.docx"), os.path.join(org, "Пропал.docx"))
        before = {n: open(os.path.join(d, n), "rb").read() for d, n in
                  ((mine, "Отчёт.DOCX"), (org, "Смета.XLTX"), (org, "Испорченный.docx"))}

        hub = row.start("tavrinel-hub", ["--templates-org", org])
        window = row.window_of(hub.pid)
        up = window and wait_for(lambda: row.broker() and row.recent_paths() is not None, 30)
        if not check("the hub starts with an organisation's templates folder", window and up, (window, row.broker())):
            return
        server.click(window, RAIL_TEMPLATES)
        server.click(window, SOURCE_MINE)
        # The first page arrives from the preview worker: white with the text's
        # ink, where the placeholder is grey with a blue letter.
        counts = []

        def pictured():
            counts[:] = [ink_and_white(capture(server, window, row.root), FIRST_PICTURE)]
            return counts[0][0] >= 15 and counts[0][1] >= FIRST_PICTURE[2] * FIRST_PICTURE[3] // 2
        check("«Мои шаблоны»: the user's DOCX is a card with its first page as picture", wait_for(pictured, 40, 1),
              counts)

        # The organisation's two cards by name: the damaged one first.
        server.click(window, SOURCE_ORG)
        Frames(window).settled()
        server.click(window, CARDS[0], repeat=2)
        writer = wait_for(lambda: row.ours("tavrinel-write", "--template"), 60)
        shown = row.window_of(writer[0]) if writer else None
        check("«Корпоративные»: the damaged file's card starts the writer with its request", shown is not None,
              writer)
        if shown:
            drawn(shown)
            # The writer's notice: a dark box low in the middle of its window.
            notice = []

            def said():
                notice[:] = [ink_and_white(capture(server, shown, row.root), (320, 780, 800, 90), 80)]
                return notice[0][0] >= 3000
            check("the writer says why the damaged template did not open", wait_for(said, 20, 0.5), notice)

        server.click(window, SOURCE_MINE)
        Frames(window).settled()
        server.click(window, CARDS[0], repeat=2)
        typed = None
        if shown:
            def copied():
                server.keys(shown, "ctrl+a", "ctrl+c")
                time.sleep(0.5)
                return "Шаблонный текст отчёта" in (server.clipboard() or "")
            typed = wait_for(copied, 30, 1)
        check("the user's card makes a new document in the writer with the template's text", typed,
              server.clipboard())

        server.click(window, SOURCE_ORG)
        Frames(window).settled()
        server.click(window, CARDS[1], repeat=2)
        sheets = wait_for(lambda: row.ours("tavrinel-vizaza", "--template"), 60)
        sheet = row.window_of(sheets[0]) if sheets else None
        cell = None
        if sheet:
            drawn(sheet)

            def first_cell():
                server.keys(sheet, "ctrl+Home", "ctrl+c")
                time.sleep(0.5)
                return "Смета на ремонт" in (server.clipboard() or "")
            cell = wait_for(first_cell, 30, 1)
        check("the organisation's XLTX card makes a new workbook in the spreadsheet with its A1", cell,
              (sheets, server.clipboard()))
        after = {n: open(os.path.join(d, n), "rb").read() for d, n in
                 ((mine, "Отчёт.DOCX"), (org, "Смета.XLTX"), (org, "Испорченный.docx"))}
        check("the template files are left as they were", after == before)
    finally:
        row.end()


def autosave_rows(server):
    """After «5 мин» the writer keeps no copy within seconds while the
    spreadsheet keeps one about 5 s after an edit; «Выкл.» stops both."""
    for minutes, sheet_copies in (("5", True), ("0", False)):
        row = Row(server, "welcome\tdone\ntheme\tdark\nautosave_minutes\t%s\n" % minutes)
        try:
            for program, keys, wants in (("tavrinel-write", [], False), ("tavrinel-vizaza", ["Return"], sheet_copies)):
                p = row.start(program)
                shown = row.window_of(p.pid)
                if shown:
                    drawn(shown)
                    server.type(shown, "42")
                    server.keys(shown, *keys)
                copied = wait_for(lambda: row.copies(), 12)
                check("autosave %s min: %s %s" % (minutes, program, "keeps a copy" if wants else "keeps none"),
                      shown is not None and bool(copied) == wants, row.copies())
                p.kill()
                p.wait()
                for name in row.copies():
                    os.remove(os.path.join(row.profile, "recovery", name))
        finally:
            row.end()


def main():
    for tool in ("Xvfb", "xdotool", "xprop", "xclip", "xmodmap", "openbox"):
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is missing")
            return 77
    rows = [broker_route_rows, broker_gone_rows, recent_rows, undo_rows, current_rows, recovery_rows, autosave_rows,
            template_rows]
    # Further arguments pick rows by their function's name.
    if sys.argv[2:]:
        rows = [r for r in rows if r.__name__ in sys.argv[2:]]
    server = Server()
    SHOT_SERVER.append(server)
    try:
        check("the Russian letters typed here are on the keyboard",
              server.bind_letters(["Итог", "бюдж", "Несохранённый текст"]))
        for row in rows:
            try:
                row(server)
            except Exception as e:  # the row fails by name, with where it stopped; the next one still runs
                traceback.print_exc(file=sys.stdout)
                frames = traceback.extract_tb(e.__traceback__)
                where = next((f for f in reversed(frames) if f.filename == os.path.abspath(__file__)), frames[-1])
                check(row.__name__ + " runs to its end", False,
                      "%s: %s (line %d: %s)" % (type(e).__name__, e, where.lineno, where.line))
    finally:
        server.end()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
