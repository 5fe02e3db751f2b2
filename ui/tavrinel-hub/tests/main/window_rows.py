#!/usr/bin/python3
"""The start centre's window on a real X server: one program start a row.

usage: window_rows.py PROGRAM FONTS PEER STUB_EDITOR

Starts an Xvfb of its own (and openbox where a row needs a window manager);
prints one line a row and ends with 1 when any row fails.
"""
import os
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../../kernel/testing"))
from frame_log import FRAME as FRAME_LINE, FrameLog  # noqa: E402
from x_server import XServer  # noqa: E402

PROGRAM, FONTS, PEER, STUB = (os.path.abspath(a) for a in sys.argv[1:5])
DUMPED = re.compile(r"^frame dumped: (.+) \((\d+)x(\d+), frames (\d+)\)$")
failures = []


def check(row, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + row + ("" if ok else ": " + str(detail)[:2000]), flush=True)
    if not ok:
        failures.append(row)


def plain_env():
    return {k: v for k, v in os.environ.items() if not k.startswith(("QUOBRIX_", "XDG_", "DISPLAY"))}


def env(server, home, **extra):
    e = plain_env()
    e.update(HOME=home, XDG_CONFIG_HOME=home + "/config", XDG_RUNTIME_DIR=home + "/runtime",
             QUOBRIX_PROFILE=home + "/profile", QUOBRIX_FONTS_DIR=FONTS, TAVRINEL_NO_SYSTEM_FONTS="1",
             QUOBRIX_UPDATE_NO_AUTO="", TZ="UTC", LC_ALL="C.UTF-8")
    if server is not None:
        e["DISPLAY"] = server.display
    for k, v in extra.items():
        if v is None:
            e.pop(k, None)
        else:
            e[k] = v
    return e


def home():
    d = tempfile.mkdtemp(prefix="tavrinel-hub-rows-")
    os.makedirs(d + "/config")
    os.makedirs(d + "/runtime", mode=0o700)
    os.makedirs(d + "/profile")
    # Past the first-run welcome, which would cover every row.
    with open(d + "/profile/settings.tsv", "w", encoding="utf-8") as f:
        f.write("welcome\tdone\n")
    return d


def start(server, args, folder, program=PROGRAM, **extra):
    return subprocess.Popen([program] + args, cwd=folder, env=env(server, folder, **extra), stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def run(server, args, folder, timeout=120, program=PROGRAM, **extra):
    p = start(server, args, folder, program, **extra)
    try:
        out, err = p.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        p.kill()
        out, err = p.communicate()
        return None, out.decode("utf-8", "replace"), err.decode("utf-8", "replace")
    return p.returncode, out.decode("utf-8", "replace"), err.decode("utf-8", "replace")


def read_line(p, timeout=60):
    deadline = time.monotonic() + timeout
    line = b""
    os.set_blocking(p.stdout.fileno(), False)
    while time.monotonic() < deadline and not line.endswith(b"\n"):
        try:
            part = p.stdout.read(1)
        except BlockingIOError:
            part = None
        if part:
            line += part
        elif p.poll() is not None:
            break
        else:
            time.sleep(0.02)
    os.set_blocking(p.stdout.fileno(), True)
    return line.decode("utf-8", "replace")


def read_until(p, want, timeout=60):
    """Lines the program prints until one satisfies want (all of them if none does in time)."""
    lines = []
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        line = read_line(p, max(0.1, deadline - time.monotonic()))
        if not line:
            break
        lines.append(line.rstrip("\n"))
        if want(lines[-1]):
            break
    return lines


def window_of(line):
    m = re.match(r"window id: (\d+)", line)
    return int(m.group(1)) if m else None


def x(server, *args, check_rc=False):
    return subprocess.run([str(a) for a in args], capture_output=True, text=True, check=check_rc,
                          env={"DISPLAY": server.display, "PATH": os.environ["PATH"], "LC_ALL": "C.UTF-8"})


def size_of(server, window):
    r = x(server, "xwininfo", "-id", window)
    w = re.search(r"Width: (\d+)", r.stdout)
    h = re.search(r"Height: (\d+)", r.stdout)
    return (int(w.group(1)), int(h.group(1))) if w and h else None


def find_window(server, timeout=60):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        r = x(server, "xdotool", "search", "--onlyvisible", "--name", "^Quobrix$")
        if r.returncode == 0 and r.stdout.split():
            return int(r.stdout.split()[0])
        time.sleep(0.1)
    return None


def wait_for(cond, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if cond():
            return True
        time.sleep(0.05)
    return False


def stop(p):
    if p.poll() is None:
        p.kill()
    p.communicate()


def rgb(path):
    r = subprocess.run(["convert", path, "-alpha", "off", "rgb:-"], capture_output=True)
    return r.stdout if r.returncode == 0 else None


class Run:
    """A window started with its frame log and a timer no row outlasts: each
    step waits for the frame that took it, and the row ends the run by
    closing the window, which prints what a timed run's end prints."""

    def __init__(self, server, args, folder, program=PROGRAM, **extra):
        self.server, self.folder = server, folder
        self.proc = start(server, ["--frame-log", "--quit-after", "600000"] + args, folder, program, **extra)
        self.log = FrameLog(self.proc)
        self.sent = 0
        self.status = None
        got = self.log.wait(lambda: next((window_of(l) for l in self.log.lines if l and window_of(l)), None), 60)
        self.window = got

    def shown(self, timeout=60):
        """The first frame, or the frame that took every event sent so far."""
        return self.log.wait(lambda: self.log.frames >= 1 and self.log.taken >= self.sent, timeout)

    def settled(self, timeout=60):
        """As `shown`, and the frame drawn with no worker still at its task
        (the status bar in its settled state)."""
        return self.log.wait(lambda: self.log.frames >= 1 and self.log.taken >= self.sent and
                             " busy" not in self.last(), timeout)

    def send(self, *args, inputs=1):
        """An xdotool command giving `inputs` key and button events, once
        the frame that took the ones before is shown."""
        self.shown()
        x(self.server, "xdotool", *args)
        self.sent += inputs
        return self.shown()

    def wheel_taken(self):
        """The wheel turns the last frame shown had taken."""
        m = re.search(r" wheel (\d+)", self.last())
        return int(m.group(1)) if m else 0

    def last(self):
        """The last frame line read."""
        with self.log.changed:
            return next((l for l in reversed(self.log.lines) if l and l.startswith("frame ")), "")

    def close(self, timeout=60):
        """WM_DELETE_WINDOW, then the lines the program printed; `status` holds its exit."""
        if self.window:
            subprocess.run(["/usr/bin/python3", PEER, "delete", str(self.window)], env=env(self.server, self.folder))
        try:
            self.status = self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.status = None
        self.log.end()
        return self.printed()

    def printed(self):
        """What the program printed besides its frame lines."""
        return [l.rstrip("\n") for l in self.log.lines if l is not None and not FRAME_LINE.match(l)]

    def kill(self):
        self.log.end()
        self.status = self.proc.returncode


def no_display_rows():
    folder = home()
    status, out, err = run(None, [], folder)
    check("without DISPLAY: XOpenDisplay, status 1", status == 1 and err == "XOpenDisplay\n" and out == "",
          (status, out, err))
    status, out, err = run(None, ["--update-smoke", "install"], folder)
    check("--update-smoke without DISPLAY: XOpenDisplay, status 1", status == 1 and err == "XOpenDisplay\n",
          (status, err))
    shutil.rmtree(folder)


def size_rows(server):
    folder = home()
    # At 144 dpi the window's 2160 × 1350 is cut to the 1920 × 1200 screen it opens on.
    for dpi, args, want in ((None, [], (1440, 900)), (None, ["--size", "800x500"], (800, 500)),
                            ("144", [], (1920, 1200)), ("96", [], (1440, 900)), ("72", [], (1440, 900))):
        if dpi:
            subprocess.run(["xrdb", "-merge"], input="Xft.dpi: %s\n" % dpi, text=True,
                           env={"DISPLAY": server.display, "PATH": os.environ["PATH"]})
        r = Run(server, args, folder)
        got = size_of(server, r.window) if r.window and r.shown() else None
        r.close()
        check("size %s at Xft.dpi %s" % (" ".join(args) or "default", dpi or "unset"), got == want and r.status == 0,
              (got, r.status))
        subprocess.run(["xrdb", "-remove"], input="Xft.dpi\n", text=True,
                       env={"DISPLAY": server.display, "PATH": os.environ["PATH"]})
    shutil.rmtree(folder)


def start_rows(server):
    folder = home()
    status, out, err = run(server, ["--quit-after", "0"], folder)
    check("--quit-after 0 ends at the first wake", status == 0 and out.startswith("window id: "), (status, out, err))
    status, out, err = run(server, ["--quit-after", "500"], folder, HOME=None)
    check("without HOME the window opens", status == 0 and out.startswith("window id: "), (status, out, err))
    status, out, err = run(server, ["--quit-after", "18446744073709551615", "--ax-dump"], folder, timeout=5)
    check("a huge --quit-after keeps the window open", status is None and "\nax: " in out, (status, out[:300]))
    # A copy of the program with no bundle beside it sees only the one it is given.
    alone = folder + "/bin/tavrinel-hub"
    os.makedirs(folder + "/bin")
    try:
        os.link(PROGRAM, alone)
    except OSError:
        shutil.copy2(PROGRAM, alone)
    status, out, err = run(server, ["--quit-after", "0"], folder, program=alone, QUOBRIX_FONTS_DIR=folder + "/none")
    check("no font bundle: the fonts text, status 1",
          status == 1 and err.startswith("шрифты вшиты / fonts are bundled: ") and out == "", (status, out, err))
    shutil.rmtree(folder)


def smoke_rows(server):
    folder = home()
    # The demonstration walks the whole restart; the log lines come in between.
    status, out, err = run(server, ["--update-smoke", "restart"], folder, QUOBRIX_UPDATE_DEMO="1")
    said = [line for line in out.splitlines() if line.startswith("update smoke: ")]
    logged = [line for line in out.splitlines() if line.startswith("update log: ")]
    check("--update-smoke restart over the demonstration ends up to date",
          status == 0 and said == ["update smoke: current 0.9.0", "update smoke: found 0.9.1 (18874368 bytes)",
                                   "update smoke: up to date"] and len(logged) >= 3, (status, out, err))
    # This build names no feed: a check says so calmly, no failure.
    status, out, err = run(server, ["--update-smoke", "install"], folder)
    check("--update-smoke install without a feed says the build has no updates",
          status == 0 and out == "update smoke: current 0.9.4\nupdate log: Обновления недоступны в этой сборке\n"
          "update smoke: unavailable: Обновления недоступны в этой сборке\n", (status, out, err))
    status, out, err = run(server, ["--update-smoke", "rollback"], folder)
    check("--update-smoke rollback with nothing kept gives up",
          status == 0 and out.endswith("update smoke: nothing to roll back to\n"), (status, out, err))
    feed_rows(server, folder)
    shutil.rmtree(folder)


NET_DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../../kernel/tavrinel-net/tests/data")


def feed_rows(server, folder):
    """The network source over the real curl and the local HTTPS feed: this
    build names no feed of its own, so it checks and downloads what the
    variable names, and refuses to install."""
    served = folder + "/feed"
    os.makedirs(served + "/beta")
    cert, key = folder + "/cert.pem", folder + "/key.pem"
    made = subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                           "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert],
                          capture_output=True)
    packages = subprocess.run(["python3", NET_DATA + "/make_packages.py", served], capture_output=True)
    if made.returncode != 0 or packages.returncode != 0:
        check("the local feed is made", False, (made.stderr, packages.stderr))
        return
    server_process = subprocess.Popen(["python3", NET_DATA + "/feed_server.py", cert, key, served],
                                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        port = int(server_process.stdout.readline().split()[0])
        import hashlib
        package = open(served + "/good.zip", "rb").read()
        with open(served + "/beta/latest.json", "w") as f:
            f.write('{"schema":1,"product":"quobrix","channel":"beta","version":"2.0","sequence":1,'
                    '"expires_unix":4102444800,"packages":[{"url":"https://127.0.0.1:%d/good.zip",'
                    '"target":"x86_64-unknown-linux-gnu","kind":"apps-zip","bytes":%d,"sha256":"%s"}],'
                    '"published_at":"2026-12-30","notes_ru":"Новое"}'
                    % (port, len(package), hashlib.sha256(package).hexdigest()))
        signed = subprocess.run(["python3", NET_DATA + "/sign_manifest.py", NET_DATA + "/test-key.pem",
                                 served + "/beta/latest.json"], capture_output=True)
        check("the manifest is signed", signed.returncode == 0, signed.stderr)
        status, out, err = run(server, ["--update-smoke", "install"], folder, timeout=180,
                               QUOBRIX_UPDATE_FEED="https://127.0.0.1:%d" % port, CURL_CA_BUNDLE=cert)
        said = [line for line in out.splitlines() if line.startswith("update smoke: ")]
        updates = folder + "/profile/updates"
        downloaded = os.path.isdir(updates + "/downloads") and any(
            n.endswith(".zip") for n in os.listdir(updates + "/downloads"))
        check("--update-smoke install over the local feed: found, downloaded, installing refused for what the "
              "build lacks",
              status == 0 and said == [
                  "update smoke: current 0.9.4", "update smoke: found 2.0.0 (%d bytes)" % len(package),
                  "update smoke: refused: В этой сборке нет своей ленты обновлений: проверка и загрузка работают, "
                  "установка отключена"]
              and downloaded and not os.path.exists(updates + "/pending.json"), (status, out, err))
    finally:
        server_process.kill()
        server_process.communicate()


def dump_rows(server):
    folder = home()
    # Closed before its deadline, a timed run dumps the frame it ended on.
    r = Run(server, ["--dump-frame", "f.png"], folder)
    captured = False
    if r.window and r.settled():
        captured = x(server, "import", "-window", r.window, folder + "/cap.png").returncode == 0
    lines = r.close()
    m = DUMPED.match(lines[-1]) if lines else None
    check("the dump run prints the window id first and the dump last",
          lines and window_of(lines[0]) and m is not None and m.group(1) == "f.png" and
          m.group(2, 3) == ("1440", "900") and r.status == 0, (lines, r.status))
    dumped, shot = rgb(folder + "/f.png"), rgb(folder + "/cap.png") if captured else None
    check("the dump equals an import -window capture pixel for pixel", dumped is not None and dumped == shot,
          (len(dumped or b""), len(shot or b"")))

    # Without a timed run the window stays until it is closed, and dumps nothing.
    p = start(server, ["--dump-frame", "g.png"], folder)
    window = find_window(server)
    time.sleep(0.5)
    if window:
        subprocess.run(["/usr/bin/python3", PEER, "delete", str(window)], env=env(server, folder))
    try:
        status = p.wait(timeout=30)
    except subprocess.TimeoutExpired:
        status = None
    stop(p)
    check("WM_DELETE_WINDOW while idle ends with 0", status == 0, status)
    check("--dump-frame alone writes nothing", not os.path.exists(folder + "/g.png"))

    status, out, err = run(server, ["--quit-after", "500", "--dump-frame", "nodir/f.png"], folder)
    check("a dump into a missing folder: path, error, exit 0",
          status == 0 and err == "nodir/f.png: No such file or directory\n" and "frame dumped" not in out,
          (status, out, err))

    # A folder, a FIFO and a link are refused and left as they were.
    os.mkdir(folder + "/a-folder")
    os.mkfifo(folder + "/a-fifo")
    with open(folder + "/target", "w") as f:
        f.write("keep")
    os.symlink(folder + "/target", folder + "/a-link")
    for name in ("a-folder", "a-fifo", "a-link"):
        status, out, err = run(server, ["--quit-after", "500", "--dump-frame", name], folder)
        check("a dump onto %s is refused" % name,
              status == 0 and err.startswith(name + ": ") and "frame dumped" not in out, (status, out, err))
    check("the link's target is untouched", open(folder + "/target").read() == "keep")
    check("the folder stays a folder, the FIFO a FIFO",
          os.path.isdir(folder + "/a-folder") and stat.S_ISFIFO(os.lstat(folder + "/a-fifo").st_mode))
    check("nothing is left beside the refused names",
          sorted(os.listdir(folder)) == sorted(["a-fifo", "a-folder", "a-link", "cap.png", "config", "f.png",
                                                "profile", "runtime", "target"]), sorted(os.listdir(folder)))

    # A full 1 MiB filesystem: no cut picture under the name or beside it.
    small = folder + "/small"
    os.mkdir(small)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", small], capture_output=True).returncode == 0:
        # Filled but for a few pages, less than any frame's picture.
        with open(small + "/filler", "wb") as f:
            try:
                f.write(b"\0" * ((1 << 20) - 8192))
            except OSError:
                pass
        status, out, err = run(server, ["--quit-after", "500", "--dump-frame", small + "/f.png"], folder)
        left = os.listdir(small)
        subprocess.run(["umount", small])
        check("a dump on a full 1 MiB tmpfs leaves nothing", status == 0 and left == ["filler"] and
              err.startswith(small) and "frame dumped" not in out, (status, left, err))
    else:
        print("skip a dump on a full tmpfs: mount refused", flush=True)
    shutil.rmtree(folder)


def ax_rows(server):
    folder = home()
    status, out, err = run(server, ["--quit-after", "500", "--ax-dump"], folder)
    lines = out.splitlines()
    m = re.match(r"ax: (\d+) элементов / nodes$", lines[1]) if len(lines) > 1 else None
    node = re.compile(r"^ax: \S+ «.*» \[-?\d+, -?\d+, \d+×\d+\]$")
    check("--ax-dump prints the count and a line a node",
          status == 0 and m is not None and len(lines) == 2 + int(m.group(1)) and
          all(node.match(l) for l in lines[2:]) and "ax: Button «Главная» [8, 56, 204×32]" in lines, (status, lines))
    p = start(server, ["--ax-dump"], folder)
    count = read_line(p)
    window = find_window(server)
    time.sleep(1)
    alive = p.poll() is None
    if window:
        subprocess.run(["/usr/bin/python3", PEER, "delete", str(window)], env=env(server, folder))
    try:
        status = p.wait(timeout=30)
    except subprocess.TimeoutExpired:
        status = None
    stop(p)
    check("--ax-dump alone prints and keeps the window open", count.startswith("ax: ") and alive and status == 0,
          (count, alive, status))
    shutil.rmtree(folder)


def text_input(server, folder, value):
    """A run given `value` as its --text-input, closed once the frame that
    took it all is shown: the committed text is one event, each typed
    character one."""
    composition, committed, typed = (value.split("|", 2) + ["", ""])[:3]
    r = Run(server, ["--text-input", value], folder)
    r.sent = (1 if committed else 0) + len(typed)
    r.shown(300)
    lines = r.close()
    return r.status, lines


def text_input_rows(server):
    folder = home()
    status, lines = text_input(server, folder, "ни|ко|ла")
    check("--text-input prints the preedit and the query",
          status == 0 and 'text-input preedit: "ни"' in lines and lines[-1] == 'search query: "кола"', (status, lines))
    for n, want in ((200, 'search query: "' + "я" * 200 + '"'), (201, "search query chars: 201")):
        status, lines = text_input(server, folder, "||" + "я" * n)
        check("a query of %d characters" % n, status == 0 and lines and lines[-1] == want, lines[-3:])
    # The system takes no single argument of 128 KiB or more: the largest one.
    big = "||" + "a" * (128 * 1024 - 8)
    status, lines = text_input(server, folder, big)
    check("the largest --text-input ends at the field's bound",
          status == 0 and lines and lines[-1] == "search query chars: 4096", (status, lines[-3:]))
    shutil.rmtree(folder)


def input_rows(server):
    """Typing, pasting and dragging as a person does, under openbox."""
    folder = home()
    wm = server.window_manager(env(server, folder))
    subprocess.run(["setxkbmap", "-layout", "us,ru"], env=env(server, folder))
    for owner, want in (("вставка", 'search query: "вставка"'), (None, None)):
        clip = None
        if owner:
            clip = subprocess.Popen(["xclip", "-selection", "clipboard", "-i", "-quiet"], stdin=subprocess.PIPE,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env(server, folder))
            clip.stdin.write(owner.encode())
            clip.stdin.close()
            time.sleep(0.5)
        r = Run(server, [], folder)
        if r.window:
            for keys in ("ctrl+f", "ctrl+v", "F5"):
                r.send("key", "--window", r.window, keys)
        lines = r.close()
        if want:
            check("Ctrl+V with an xclip owner pastes into the search", lines and lines[-1] == want, lines)
        else:
            check("Ctrl+V without an owner pastes nothing", not any(l.startswith("search query") for l in lines),
                  lines)
        if clip:
            stop(clip)
    r = Run(server, [], folder)
    if r.window:
        r.send("key", "--window", r.window, "ctrl+f")
        r.send("type", "--window", r.window, "кола", inputs=4)
    lines = r.close()
    check("Cyrillic typed on us,ru reaches the search field", lines and lines[-1] == 'search query: "кола"', lines)

    # A press on the title bar moves the window with the pointer.
    r = Run(server, [], folder)
    moved = None
    if r.window and r.shown():
        window = r.window
        before = x(server, "xdotool", "getwindowgeometry", window).stdout
        x(server, "xdotool", "mousemove", "--window", window, 300, 20)
        # The window asks the window manager to move it as it takes the press.
        r.send("mousedown", 1)
        for step in range(1, 11):
            x(server, "xdotool", "mousemove", "--window", window, 300 + 10 * step, 20 + 8 * step)
            time.sleep(0.05)
        x(server, "xdotool", "mouseup", 1)
        moved = wait_for(lambda: x(server, "xdotool", "getwindowgeometry", window).stdout != before, 30)
    r.kill()
    check("a title-bar press moves the window under openbox", moved, moved)
    wm.terminate()
    wm.wait()
    shutil.rmtree(folder)


def drop_rows(server):
    """A dropped .docx reaches the stub editor and restores an iconified window."""
    folder = home()
    wm = server.window_manager(env(server, folder))
    os.makedirs(folder + "/bin")
    alone = folder + "/bin/tavrinel-hub"
    try:
        os.link(PROGRAM, alone)
    except OSError:
        shutil.copy2(PROGRAM, alone)
    shutil.copy(STUB, folder + "/bin/tavrinel-write")
    os.chmod(folder + "/bin/tavrinel-write", 0o755)
    docs = folder + "/docs"
    os.makedirs(docs)
    open(docs + "/a.docx", "wb").close()
    # A long timer only lets the run print what it receives; the row ends it by closing the window, so a
    # busy machine cannot end the run before the drop arrives.
    p = start(server, ["--quit-after", "600000"], folder, program=alone)
    window = window_of(read_line(p))
    iconic = restored = False
    lines = []
    status = None
    if window:
        time.sleep(0.8)
        x(server, "xdotool", "windowminimize", window)
        iconic = wait_for(lambda: "Iconic" in x(server, "xprop", "-id", window, "WM_STATE").stdout, 30)
        subprocess.run(["/usr/bin/python3", PEER, "drop", str(window), "plain", "file://" + docs + "/a.docx"],
                       env=env(server, folder), capture_output=True, timeout=90)
        lines = read_until(p, lambda l: l == "file received: a.docx", 60)
        restored = wait_for(lambda: "Normal" in x(server, "xprop", "-id", window, "WM_STATE").stdout, 30)
        # 4,096 files at once: each opens or is refused, nothing breaks.
        many = ["file://" + docs + "/m%d.txt" % i for i in range(4096)]
        subprocess.run(["/usr/bin/python3", PEER, "drop", str(window), "incr"] + many, env=env(server, folder),
                       capture_output=True, timeout=120)
        subprocess.run(["/usr/bin/python3", PEER, "delete", str(window)], env=env(server, folder))
    try:
        out, err = p.communicate(timeout=120)
        status = p.returncode
    except subprocess.TimeoutExpired:
        stop(p)
        out, err = b"", b""
    lines += out.decode().splitlines()
    check("a drop prints the file's name", "file received: a.docx" in lines, lines[:5])
    launched = []
    if wait_for(lambda: any(n.startswith("launched-") and n.endswith(".txt")
                            for n in os.listdir(folder + "/profile")), 20):
        for n in os.listdir(folder + "/profile"):
            if n.startswith("launched-") and n.endswith(".txt"):
                launched.append(open(folder + "/profile/" + n).read())
    want = "arg " + (docs + "/a.docx").encode().hex()
    check("the dropped file reaches the stub editor with its absolute path", any(want in l for l in launched),
          launched)
    check("the drop restores the iconified window", iconic and restored, (iconic, restored))
    check("the drop of 4,096 files, then a close, ends with 0", status == 0, (status, err.decode()[-500:]))
    wm.terminate()
    wm.wait()
    shutil.rmtree(folder)


def broker_recent(folder):
    """The broker's recent paths, asked as a client does: Hello with the
    nonce, then Recent (the broker's wire layout, little-endian)."""
    import socket
    import struct
    sock_path = None
    for d, _, names in os.walk(folder + "/runtime"):
        for n in names:
            if stat.S_ISSOCK(os.lstat(os.path.join(d, n)).st_mode):
                sock_path = os.path.join(d, n)
    if sock_path is None:
        return None

    def text(t):
        b = t.encode("utf-8")
        return struct.pack("<I", len(b)) + b

    def call(conn, request_id, tag, fields):
        body = struct.pack("<BIB", 1, request_id, tag) + fields
        conn.sendall(struct.pack("<I", len(body)) + body)
        head = b""
        while len(head) < 4:
            head += conn.recv(4 - len(head))
        n = struct.unpack("<I", head)[0]
        reply = b""
        while len(reply) < n:
            reply += conn.recv(n - len(reply))
        return reply

    nonce = open(folder + "/profile/broker.nonce", encoding="utf-8").read().strip()
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as conn:
        conn.settimeout(10)
        conn.connect(sock_path)
        call(conn, 1, 1, text("rows") + struct.pack("<II", os.getpid(), 2) + text(nonce) + b"\x00")
        reply = call(conn, 2, 4, struct.pack("<I", 200))
    if reply[0] != 2 or reply[5] != 3:
        return None
    at, paths = 10, []
    for _ in range(struct.unpack("<I", reply[6:10])[0]):
        for i in range(3):
            n = struct.unpack("<I", reply[at:at + 4])[0]
            if i == 0:
                paths.append(reply[at + 4:at + 4 + n].decode("utf-8"))
            at += 4 + n
        at += 8 + 4 + 1
    return paths


def broker_rows(server):
    """With the real broker beside it, a dropped file opens through the broker
    and the broker's shared list records it through the list's worker."""
    folder = home()
    os.makedirs(folder + "/bin")
    alone = folder + "/bin/tavrinel-hub"
    try:
        os.link(PROGRAM, alone)
    except OSError:
        shutil.copy2(PROGRAM, alone)
    shutil.copy2(os.path.join(os.path.dirname(PROGRAM), "tavrinel-broker"), folder + "/bin/tavrinel-broker")
    shutil.copy(STUB, folder + "/bin/tavrinel-write")
    os.chmod(folder + "/bin/tavrinel-write", 0o755)
    docs = folder + "/docs"
    os.makedirs(docs)
    open(docs + "/b.docx", "wb").close()
    r = Run(server, [], folder, program=alone)
    window = r.window
    profile = folder + "/profile"
    up = wait_for(lambda: os.path.exists(profile + "/broker.nonce"), 20)
    check("the start centre starts the broker beside it", window is not None and up, (window, os.listdir(profile)))
    if window and up:
        # The route is set once the attempt is in: give it a moment.
        time.sleep(1.5)
        subprocess.run(["/usr/bin/python3", PEER, "drop", str(window), "plain", "file://" + docs + "/b.docx"],
                       env=env(server, folder), capture_output=True, timeout=90)
    launched = []
    if wait_for(lambda: any(n.startswith("launched-") for n in os.listdir(profile)), 20):
        time.sleep(0.2)
        for n in os.listdir(profile):
            if n.startswith("launched-") and n.endswith(".txt"):
                launched.append(open(profile + "/" + n).read())
    want = "arg " + (docs + "/b.docx").encode().hex()
    check("the broker starts the editor with the dropped file", any(want in l for l in launched), launched)

    asked = []

    def listed():
        try:
            asked[:] = broker_recent(folder) or []
        except OSError as e:
            asked[:] = [str(e)]
        return (docs + "/b.docx") in asked
    check("the broker's shared list, asked as a client, holds the file", wait_for(listed, 20), asked)
    r.kill()
    # The broker goes with its idle rule; end it now so nothing is left.
    try:
        pid = int(subprocess.run(["pgrep", "-f", "-x", folder + "/bin/tavrinel-broker.*"], capture_output=True,
                                 text=True).stdout.split()[0])
        os.kill(pid, signal.SIGKILL)
    except (IndexError, ValueError, OSError):
        pass
    shutil.rmtree(folder, ignore_errors=True)


def clipboard_flood_rows(server):
    folder = home()
    owner = subprocess.Popen(["/usr/bin/python3", PEER, "flood-owner", str(64 << 20)], env=env(server, folder),
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)
    r = Run(server, [], folder)
    if r.window:
        r.send("key", "--window", r.window, "ctrl+f")
        r.send("key", "--window", r.window, "ctrl+v")
    r.close(120)
    check("a 64 MiB clipboard offer ends the run normally", r.status == 0, r.status)
    stop(owner)
    shutil.rmtree(folder)


def env_check_rows(server):
    """The environment check from the settings page, and its command on the clipboard."""
    folder = home()
    tools = folder + "/bin"
    os.makedirs(tools)
    with open(tools + "/xdg-mime", "w") as f:
        f.write("#!/bin/sh\necho other-writer.desktop\n")
    os.chmod(tools + "/xdg-mime", 0o755)
    want = ("xdg-mime default tavrinel-write.desktop "
            "application/vnd.openxmlformats-officedocument.wordprocessingml.document")
    # No --quit-after, so no "window id" line: the window is searched for.
    r = Run(server, [], folder, PATH=tools + ":" + os.environ["PATH"])
    window = r.window
    got = ""
    if window and r.shown():
        # "Параметры" in the rail, the settings page scrolled to its end by the
        # wheel turned down (button 5), where "Проверка среды" is the last
        # button (1440 × 900).
        r.send("mousemove", "--window", window, 110, 846, "click", 1, inputs=2)
        r.log.wait(lambda: " page settings" in r.last())
        r.settled()
        x(server, "xdotool", "mousemove", "--window", window, 800, 500, "click", "--repeat", "80", "--delay", "20", 5)
        r.log.wait(lambda: r.wheel_taken() >= 80)
        r.send("mousemove", "--window", window, 397, 835, "click", 1, inputs=2)
        r.log.wait(lambda: " env-check" in r.last())
        # The file association row's "Команда" once the report is in; the worker
        # may take seconds on a loaded machine.
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and got != want:
            time.sleep(1)
            r.send("mousemove", "--window", window, 1110, 476, "click", 1, inputs=2)
            try:
                clip = subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True, timeout=5,
                                      env={"DISPLAY": server.display, "PATH": os.environ["PATH"]})
                got = clip.stdout.decode("utf-8", "replace")
            except subprocess.TimeoutExpired:
                got = ""
    r.close(30)
    check("the environment check's «Команда» puts the fix on the clipboard", got == want, got)
    shutil.rmtree(folder)


def xio_rows():
    server = XServer()
    folder = home()
    p = start(server, [], folder)
    window = find_window(server)
    server.end()
    try:
        p.wait(timeout=30)
    except subprocess.TimeoutExpired:
        pass
    out, err = p.communicate() if p.poll() is not None else (b"", b"")
    stop(p)
    check("the X server killed: XIO, status 1",
          window is not None and p.returncode == 1 and err.decode().endswith("XIO\n"), (p.returncode, err))
    shutil.rmtree(folder)


PAGE_NODE = re.compile(r"^ax: \S+ «(.*)» \[(-?\d+), (-?\d+), (\d+)×(\d+)\]$")


def page_frame(server, folder, page, turns):
    """The dumped frame of a page chosen on the rail by a click, after real
    wheel turns over its middle: button 5 (down) for a positive count,
    button 4 (up) for a negative one; and the window's own capture."""
    status, out, err = run(server, ["--quit-after", "500", "--ax-dump", "--size", "1000x480"], folder)
    rects = {}
    for line in out.splitlines():
        m = PAGE_NODE.match(line)
        if m:
            rects.setdefault(m.group(1), tuple(int(m.group(i)) for i in range(2, 6)))
    if page not in rects:
        return None, None
    rx, ry, rw, rh = rects[page]
    r = Run(server, ["--dump-frame", "w.png", "--size", "1000x480"], folder)
    window = r.window
    captured = False
    if window and r.shown():
        r.send("mousemove", "--window", window, rx + rw // 2, ry + rh // 2, "click", 1, inputs=2)
        # The page at its full height (the settings page's dictionaries listed) before the wheel turns.
        r.settled()
        x(server, "xdotool", "mousemove", "--window", window, 620, 300)
        for step in [4 if turns < 0 else 5] * abs(turns):
            x(server, "xdotool", "click", step)
        # Captured once the frame that took every turn is shown; the run's
        # end dumps that same frame.
        if r.log.wait(lambda: r.wheel_taken() >= abs(turns)) and r.settled():
            captured = x(server, "import", "-window", window, folder + "/w.cap.png").returncode == 0
    r.close()
    return rgb(folder + "/w.png"), rgb(folder + "/w.cap.png") if captured else None


def wheel_rows(server):
    """Each tall page scrolls down when the wheel turns towards the user, as
    X11's button 5 says, and back up with button 4."""
    folder = home()
    # A new profile's home page lists nothing to scroll; its wheel is HomePage's test.
    for page in ("Шаблоны", "Справка", "Параметры"):
        still, _ = page_frame(server, folder, page, 0)
        down, shot = page_frame(server, folder, page, 6)
        up, _ = page_frame(server, folder, page, -6)
        check("the wheel turned down over «%s» scrolls it, turned up at the top leaves it" % page,
              still is not None and down is not None and down != still and up == still,
              (still is None, down is None, up is None))
        check("the scrolled «%s»: import -window equals --dump-frame" % page, down is not None and down == shot)
    shutil.rmtree(folder)


def main():
    missing = [t for t in ("Xvfb", "xdotool", "xclip", "xwininfo", "xprop", "xrdb", "import", "convert", "openbox",
                           "setxkbmap") if not shutil.which(t)]
    if missing:
        print("skip: missing " + " ".join(missing))
        return 77
    no_display_rows()
    server = XServer()
    try:
        size_rows(server)
        start_rows(server)
        smoke_rows(server)
        dump_rows(server)
        ax_rows(server)
        text_input_rows(server)
        input_rows(server)
        drop_rows(server)
        broker_rows(server)
        clipboard_flood_rows(server)
        env_check_rows(server)
        wheel_rows(server)
    finally:
        server.end()
    xio_rows()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
