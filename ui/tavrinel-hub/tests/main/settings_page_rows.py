#!/usr/bin/python3
"""The settings page as a person meets it in the real window: the system's
dictionaries the editors use listed beside the user's, "Добавить слово" on a
profile that has no dictionaries folder yet, and the support package's path
field edited as every one-line field.

usage: settings_page_rows.py BIN    the program folder (its fonts beside it)

Starts an Xvfb of its own; the window is 1280 × 1200, so the section is in
view without scrolling. The listing rows run the program in a mount
namespace of its own with the system's folder replaced, so what the page
shows is compared with what that folder holds. Prints one line a row and
ends with 1 when a row fails, 77 when a tool is missing.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../../kernel/testing"))
from frame_log import FrameLog  # noqa: E402
from x_server import XServer  # noqa: E402

BIN = os.path.abspath(sys.argv[1])
PROGRAM = os.path.join(BIN, "tavrinel-hub")
FONTS = os.path.join(BIN, "fonts")
PEER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../tavrinel-platform/tests/data/x11_peer.py")
SYSTEM = "/usr/share/hunspell"
W, H = 1280, 1200
# Places in the 1280 × 1200 window: the rail's "Параметры", the installed
# dictionaries' lines, the new-word field and "Добавить слово".
SETTINGS = (110, H - 54)
INSTALLED = (252, 412, 1000, 60)
FIELD = (440, 624)
ADD = (709, 624)
# The support package's button on the settings page, its dialog's path field and "Сохранить ZIP".
SUPPORT = (396, 1136)
SUPPORT_PATH = (640, 1091)
SUPPORT_SAVE = (484, 1144)
failures = []


def check(row, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + row + ("" if ok else ": " + str(detail)[:2000]), flush=True)
    if not ok:
        failures.append(row)


def home():
    d = tempfile.mkdtemp(prefix="tavrinel-hub-dictionary-rows-")
    for sub in ("config", "runtime", "profile"):
        os.makedirs(os.path.join(d, sub), mode=0o700)
    # Past the first-run welcome, which would cover the page.
    with open(d + "/profile/settings.tsv", "w", encoding="utf-8") as f:
        f.write("welcome\tdone\n")
    return d


def env(server, folder):
    e = {k: v for k, v in os.environ.items() if not k.startswith(("QUOBRIX_", "XDG_", "DISPLAY", "TAVRINEL_DICT"))}
    e.update(HOME=folder, XDG_CONFIG_HOME=folder + "/config", XDG_RUNTIME_DIR=folder + "/runtime",
             QUOBRIX_PROFILE=folder + "/profile", QUOBRIX_FONTS_DIR=FONTS, TAVRINEL_NO_SYSTEM_FONTS="1",
             QUOBRIX_UPDATE_NO_AUTO="", TZ="UTC", LC_ALL="C.UTF-8", DISPLAY=server.display)
    return e


def x(server, *args):
    return subprocess.run([str(a) for a in args], capture_output=True, text=True,
                          env={"DISPLAY": server.display, "PATH": os.environ["PATH"], "LC_ALL": "C.UTF-8"})


def rgb(path):
    r = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True)
    return r.stdout if r.returncode == 0 else None


def crop(picture, box):
    bx, by, bw, bh = box
    return b"".join(picture[3 * ((by + y) * W + bx):3 * ((by + y) * W + bx + bw)] for y in range(bh))


class Steps:
    """The window's steps, each sent once the frame that took the one before
    is shown; `settled` waits for a frame drawn with no worker at its task."""

    def __init__(self, server, log, window):
        self.server, self.log, self.window = server, log, window
        self.sent = 0

    def last(self):
        with self.log.changed:
            return next((l for l in reversed(self.log.lines) if l and l.startswith("frame ")), "")

    def settled(self, timeout=60):
        return self.log.wait(lambda: self.log.frames >= 1 and self.log.taken >= self.sent and
                             " busy" not in self.last(), timeout)

    def send(self, *args, inputs=1):
        self.log.wait(lambda: self.log.taken >= self.sent)
        x(self.server, "xdotool", *args)
        self.sent += inputs
        self.log.wait(lambda: self.log.taken >= self.sent)

    def click(self, place):
        self.send("mousemove", "--window", self.window, *place, "click", 1, inputs=2)

    def type(self, text):
        self.send("type", "--delay", "30", text, inputs=len(text))


def session(server, folder, act, prefix=()):
    """One run of the window: the settings page clicked, `act(steps)`, then
    an import -window capture and the frame the program dumps as the row
    closes it."""
    p = subprocess.Popen(list(prefix) + [PROGRAM, "--frame-log", "--quit-after", "600000", "--dump-frame", "f.png",
                                         "--size", "%dx%d" % (W, H)], cwd=folder, env=env(server, folder),
                         stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    log = FrameLog(p)
    window = log.wait(lambda: next((l.split()[-1] for l in log.lines if l and l.startswith("window id: ")), None), 60)
    captured = False
    if window:
        steps = Steps(server, log, window)
        steps.settled()
        steps.click(SETTINGS)
        log.wait(lambda: " page settings" in steps.last())
        # The worker's listing may take seconds on a loaded machine.
        steps.settled()
        act(steps)
        if steps.settled():
            captured = x(server, "import", "-window", window, folder + "/cap.png").returncode == 0
        subprocess.run(["/usr/bin/python3", PEER, "delete", window], env=env(server, folder))
    try:
        status = p.wait(timeout=120)
    except subprocess.TimeoutExpired:
        status = None
    log.end()
    dumped = rgb(folder + "/f.png") if os.path.exists(folder + "/f.png") else None
    shot = rgb(folder + "/cap.png") if captured else None
    return status, dumped, shot, "".join(l for l in log.lines if l and not l.startswith("frame "))


def nothing(steps):
    pass


def type_word(steps, word, how):
    steps.click(FIELD)
    steps.type(word)
    submit(steps, how)


def submit(steps, how):
    if how == "enter":
        steps.send("key", "Return")
    else:
        steps.click(ADD)
    steps.settled()


def with_system(folder, pairs):
    """A command prefix running the program with the system's folder holding only `pairs`."""
    shown = folder + "/system"
    os.makedirs(shown)
    for name in pairs:
        for ext in (".aff", ".dic"):
            shutil.copy(os.path.join(SYSTEM, name + ext), shown)
    script = 'mount --bind "$1" "%s" && shift && exec "$@"' % SYSTEM
    return ["unshare", "-m", "--propagation", "private", "sh", "-c", script, "sh", shown]


def listing_rows(server):
    probe = subprocess.run(["unshare", "-m", "--propagation", "private", "mount", "--bind", "/tmp", SYSTEM],
                           capture_output=True)
    if probe.returncode != 0 or not os.path.isdir(SYSTEM):
        print("skip the listing rows: no mount namespace here (%s)" % probe.stderr.decode().strip(), flush=True)
        return
    shown = {}
    for name, pairs in (("none", []), ("en_US", ["en_US"]), ("en_US and ru_RU", ["en_US", "ru_RU"])):
        folder = home()
        status, dumped, shot, err = session(server, folder, nothing, with_system(folder, pairs))
        check("the page with %s in the system's folder: import -window equals --dump-frame" % name,
              status == 0 and dumped is not None and dumped == shot, (status, err[-500:]))
        shown[name] = crop(dumped, INSTALLED) if dumped else None
        check("the profile has no dictionaries folder after only looking (%s)" % name,
              not os.path.exists(folder + "/profile/dictionaries"))
        shutil.rmtree(folder)
    texts = list(shown.values())
    check("each system folder's pairs change the page's installed line",
          None not in texts and len(set(texts)) == len(texts))
    # The real folder as the machine has it: Debian's links into it are followed.
    folder = home()
    status, dumped, shot, err = session(server, folder, nothing)
    check("the machine's own system dictionaries are listed (not the empty folder's line)",
          status == 0 and dumped is not None and crop(dumped, INSTALLED) != shown["none"], (status, err[-500:]))
    shutil.rmtree(folder)


def add_rows(server):
    for how in ("click", "enter"):
        folder = home()

        def act(steps):
            type_word(steps, "Kvobrixal", how)
            # The field clicked again after the add: the second word typed over a Ctrl+A selection.
            steps.click(FIELD)
            steps.type("Zestrunal")
            steps.send("key", "ctrl+a")
            steps.type("Plomqwert")
            submit(steps, how)

        status, dumped, shot, err = session(server, folder, act)
        made = folder + "/profile/dictionaries"
        mode = os.stat(made).st_mode & 0o777 if os.path.isdir(made) else None
        try:
            with open(made + "/custom.dic", encoding="utf-8") as f:
                words = f.read()
        except OSError as e:
            words = str(e)
        check("«Добавить слово» (%s) before the folder exists makes it, private" % how, mode == 0o700, mode)
        check("custom.dic holds the two words, the second typed over Ctrl+A (%s)" % how,
              words == "Kvobrixal\nPlomqwert\n", repr(words))
        check("the added words' page: import -window equals --dump-frame (%s)" % how,
              status == 0 and dumped is not None and dumped == shot, (status, err[-500:]))
        shutil.rmtree(folder)


def support_path_rows(server):
    """The support package's path field as every one-line field: the click
    selects the whole path, typing replaces it, Left moves the caret and what
    is typed goes in before the extension; "Сохранить ZIP" writes there."""
    folder = home()

    def act(steps):
        steps.click(SUPPORT)
        # The package is prepared before it can be saved.
        steps.log.wait(lambda: " support" in steps.last())
        steps.settled()
        steps.click(SUPPORT_PATH)
        steps.type("Zestrunal")
        steps.send("key", "ctrl+a")
        steps.type(folder + "/pkg.zip")
        for _ in range(4):
            steps.send("key", "Left")
        steps.type("Xq")
        steps.click(SUPPORT_SAVE)
        steps.settled()

    status, dumped, shot, err = session(server, folder, act)
    saved = folder + "/pkgXq.zip"
    try:
        with zipfile.ZipFile(saved) as z:
            names = sorted(z.namelist())
    except (OSError, zipfile.BadZipFile) as e:
        names = str(e)
    check("the support path typed over Ctrl+A and edited at the caret: the ZIP is saved there",
          isinstance(names, list) and "manifest.tsv" in names, (names, sorted(os.listdir(folder))))
    check("the support dialog: import -window equals --dump-frame", status == 0 and dumped is not None and
          dumped == shot, (status, err[-500:]))
    shutil.rmtree(folder)


def main():
    missing = [t for t in ("Xvfb", "xdotool", "import", "convert", "unshare") if not shutil.which(t)]
    if missing or not os.access(PROGRAM, os.X_OK):
        print("skip: missing " + " ".join(missing or [PROGRAM]))
        return 77
    server = XServer()
    try:
        listing_rows(server)
        add_rows(server)
        support_path_rows(server)
    finally:
        server.end()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
