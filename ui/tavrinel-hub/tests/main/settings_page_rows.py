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
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../../kernel/testing"))
from x_server import XServer  # noqa: E402

BIN = os.path.abspath(sys.argv[1])
PROGRAM = os.path.join(BIN, "tavrinel-hub")
FONTS = os.path.join(BIN, "fonts")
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


def session(server, folder, act, prefix=(), quit_after=8000):
    """One run of the window: the settings page clicked, `act(window)`, then
    an import -window capture and the frame the program dumps as it ends."""
    p = subprocess.Popen(list(prefix) + [PROGRAM, "--quit-after", str(quit_after), "--dump-frame", "f.png", "--size",
                                         "%dx%d" % (W, H)], cwd=folder, env=env(server, folder),
                         stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    line = p.stdout.readline().decode("utf-8", "replace")
    window = line.split()[-1] if line.startswith("window id: ") else None
    captured = False
    if window:
        time.sleep(1.5)
        x(server, "xdotool", "mousemove", "--window", window, *SETTINGS, "click", 1)
        # The worker's listing may take seconds on a loaded machine.
        time.sleep(3)
        act(server, window)
        captured = x(server, "import", "-window", window, folder + "/cap.png").returncode == 0
    try:
        out, err = p.communicate(timeout=120)
    except subprocess.TimeoutExpired:
        p.kill()
        out, err = p.communicate()
    dumped = rgb(folder + "/f.png") if os.path.exists(folder + "/f.png") else None
    shot = rgb(folder + "/cap.png") if captured else None
    return p.returncode, dumped, shot, err.decode("utf-8", "replace")


def nothing(server, window):
    pass


def type_word(server, window, word, how):
    x(server, "xdotool", "mousemove", "--window", window, *FIELD, "click", 1)
    time.sleep(0.3)
    x(server, "xdotool", "type", "--delay", "30", word)
    time.sleep(0.3)
    submit(server, window, how)


def submit(server, window, how):
    if how == "enter":
        x(server, "xdotool", "key", "Return")
    else:
        x(server, "xdotool", "mousemove", "--window", window, *ADD, "click", 1)
    time.sleep(3)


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

        def act(server, window):
            type_word(server, window, "Kvobrixal", how)
            # The field clicked again after the add: the second word typed over a Ctrl+A selection.
            x(server, "xdotool", "mousemove", "--window", window, *FIELD, "click", 1)
            x(server, "xdotool", "type", "--delay", "30", "Zestrunal")
            # A frame takes its keys before its text: the word is in before the key comes.
            time.sleep(0.5)
            x(server, "xdotool", "key", "ctrl+a")
            x(server, "xdotool", "type", "--delay", "30", "Plomqwert")
            time.sleep(0.3)
            submit(server, window, how)

        status, dumped, shot, err = session(server, folder, act, quit_after=25000)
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

    def act(server, window):
        x(server, "xdotool", "mousemove", "--window", window, *SUPPORT, "click", 1)
        # The package is prepared before it can be saved.
        time.sleep(4)
        x(server, "xdotool", "mousemove", "--window", window, *SUPPORT_PATH, "click", 1)
        time.sleep(0.3)
        x(server, "xdotool", "type", "--delay", "20", "Zestrunal")
        time.sleep(0.5)
        x(server, "xdotool", "key", "ctrl+a")
        x(server, "xdotool", "type", "--delay", "20", folder + "/pkg.zip")
        for _ in range(4):
            x(server, "xdotool", "key", "Left")
        x(server, "xdotool", "type", "--delay", "20", "Xq")
        time.sleep(0.5)
        x(server, "xdotool", "mousemove", "--window", window, *SUPPORT_SAVE, "click", 1)
        time.sleep(4)

    status, dumped, shot, err = session(server, folder, act, quit_after=25000)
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
