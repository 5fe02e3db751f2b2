#!/usr/bin/python3
"""The writer's window on a real X server: one program start a row.

usage: window_rows.py PROGRAM FONTS PEER

Starts an Xvfb of its own (and openbox where a row needs a window manager);
prints one line a row and ends with 1 when any row fails.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../../kernel/testing"))
from x_server import XServer  # noqa: E402

PROGRAM, FONTS, PEER = (os.path.abspath(a) for a in sys.argv[1:4])
failures = []


def check(row, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + row + ("" if ok else ": " + detail[:2000]), flush=True)
    if not ok:
        failures.append(row)


class Server(XServer):
    """An Xvfb on a free display, ended with the script."""

    def env(self, home):
        e = {k: v for k, v in os.environ.items() if not k.startswith(("QUOBRIX_", "XDG_"))}
        e.update(DISPLAY=self.display, HOME=home, XDG_CONFIG_HOME=home + "/config", XDG_RUNTIME_DIR=home + "/runtime",
                 QUOBRIX_PROFILE=home + "/profile", QUOBRIX_FONTS_DIR=FONTS, QUOBRIX_NO_RECOVER="1",
                 QUOBRIX_NO_BROKER="1", TAVRINEL_NO_SYSTEM_FONTS="1")
        return e

    def end(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()


def home():
    d = tempfile.mkdtemp(prefix="tavrinel-write-rows-")
    os.makedirs(d + "/config")
    os.makedirs(d + "/runtime", mode=0o700)
    return d


def start(server, args, folder):
    return subprocess.Popen([PROGRAM] + args, cwd=folder, env=server.env(folder), stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def run(server, args, folder, timeout=120):
    p = start(server, args, folder)
    out, err = p.communicate(timeout=timeout)
    return p.returncode, out.decode("utf-8", "replace"), err.decode("utf-8", "replace")


def first_line(p, timeout=60):
    """The program's first stdout line ("window id: N"), waited for with a deadline."""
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


def window_of(line):
    m = re.match(r"window id: (\d+)", line)
    return int(m.group(1)) if m else None


def xclip_owner(server, data):
    """xclip owns CLIPBOARD with these bytes until the script ends it."""
    p = subprocess.Popen(["xclip", "-selection", "clipboard", "-i", "-quiet"], stdin=subprocess.PIPE,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env={"DISPLAY": server.display,
                                                                                  "PATH": os.environ["PATH"]})
    p.stdin.write(data)
    p.stdin.close()
    # Owned once another client can read it back.
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        r = subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", "TARGETS"], capture_output=True,
                           env={"DISPLAY": server.display, "PATH": os.environ["PATH"]})
        if r.returncode == 0 and b"UTF8_STRING" in r.stdout:
            break
        time.sleep(0.05)
    return p


def geometry(server, window):
    r = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(window)], capture_output=True, text=True,
                       env={"DISPLAY": server.display, "PATH": os.environ["PATH"]})
    values = dict(l.split("=", 1) for l in r.stdout.split() if "=" in l)
    return int(values.get("X", -1)), int(values.get("Y", -1)), int(values.get("WIDTH", 0))


def xdotool(server, *args):
    # A UTF-8 locale, or xdotool cannot read a Cyrillic argument.
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True,
                   env={"DISPLAY": server.display, "PATH": os.environ["PATH"], "LC_ALL": "C.UTF-8"})


def clipboard_rows(server):
    folder = home()
    owner = xclip_owner(server, "ёжик и ель".encode())
    status, out, err = run(server, ["--quit-after", "1500", "--clipboard-check", ""], folder)
    owner.kill()
    owner.wait()
    check("clipboard read from an xclip owner", status == 0 and 'clipboard read: Some("ёжик и ель")\n' in out,
          out + err)

    big = 64 * 1024 * 1024
    owner = xclip_owner(server, b"x" * big)
    status, out, err = run(server, ["--quit-after", "1500", "--clipboard-check", ""], folder)
    owner.kill()
    owner.wait()
    line = next((l for l in out.splitlines() if l.startswith("clipboard read: ")), "")
    check("a 64 MiB clipboard offer arrives whole", status == 0 and line == 'clipboard read: Some("' + "x" * big + '")',
          "status %d, read line of %d bytes, %s" % (status, len(line), err))
    shutil.rmtree(folder)


def text_input_row(server):
    folder = home()
    # Linux passes no single argument past 128 KiB (MAX_ARG_STRLEN): the
    # largest input a start can carry, as "composition|committed|typed".
    composition = "слово " * 5000
    committed = "word " * 12000
    typed = "ёж"
    status, out, err = run(server, ["--quit-after", "1500", "--text-input", composition + "|" + committed + "|" + typed],
                           folder)
    lines = out.splitlines()
    delivered = [l for l in lines if l.startswith("text-input delivered: ")]
    check("the largest --text-input one argument carries",
          status == 0 and 'text-input preedit: "' + composition + '"' in lines and
          delivered == ['text-input delivered: "' + t + '"' for t in [committed, "ё", "ж"]],
          "status %d, %d delivered lines, %s" % (status, len(delivered), err))
    shutil.rmtree(folder)


def still_settings(server, folder):
    """An xsettingsd without animations, so the caret does not blink: once a
    step is shown no frame comes, and a capture however slow reads that frame.
    Terminate it at the row's end."""
    conf = os.path.join(folder, "xsettings.conf")
    with open(conf, "w") as f:
        f.write("Gtk/EnableAnimations 0\n")
    settings = subprocess.Popen(["xsettingsd", "-c", conf], env=server.env(folder), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
    subprocess.run(["/usr/bin/python3", PEER, "wait-xsettings"], env=server.env(folder), timeout=90)
    return settings


def capture_row(server):
    from PIL import Image
    folder = home()
    settings = still_settings(server, folder)
    # The dump is the last frame shown: the window is read after each frame
    # until the program ends, and a reading kept only if no frame came during it.
    s = session(server, folder, ["--quit-after", "6000", "--dump-frame", "d.png"])
    window = s.window
    captured = False

    def shown():
        return sum(1 for l in list(s.lines) if l and l.startswith("frame "))
    while window and s.proc.poll() is None:
        before = shown()
        # A window gone meanwhile makes import wait for a click: bounded.
        try:
            r = subprocess.run(["import", "-window", str(window), folder + "/next.png"], env=server.env(folder),
                               capture_output=True, timeout=10)
        except subprocess.TimeoutExpired:
            break
        if r.returncode == 0 and shown() == before and s.proc.poll() is None:
            os.replace(folder + "/next.png", folder + "/cap.png")
            captured = True
        with s.changed:
            s.changed.wait_for(lambda: shown() > before or s.proc.poll() is not None, timeout=5)
    try:
        status = s.proc.wait(timeout=120)
    except subprocess.TimeoutExpired:
        status = None
    out, err = s.end()
    settings.terminate()
    settings.wait()
    detail = "window %s, status %s, %s" % (window, status, err)
    ok = False
    if captured and status == 0:
        ok, more = shows_dump(folder + "/d.png", Image.open(folder + "/cap.png"))
        detail += more
    check("the window's pixels are the dumped frame below the title row", ok, detail)
    shutil.rmtree(folder)


def shows_dump(dump_path, captured):
    """Whether a capture of the window is the frame the program dumped, below
    the title row (which shows the window's focus); with what differs."""
    from PIL import Image
    import numpy
    dump = numpy.asarray(Image.open(dump_path).convert("RGBA")).astype(numpy.uint32)
    cap = numpy.asarray(captured.convert("RGB")).astype(numpy.uint32)
    # A 24-bit window shows the frame over black: where the frame is not
    # opaque (the page area until pages are drawn) it shows colour x alpha.
    shown = (dump[:, :, :3] * dump[:, :, 3:] + 127) // 255
    if shown.shape != cap.shape:
        return False, " sizes %s %s" % (shown.shape, cap.shape)
    differ = numpy.argwhere((shown[36:] != cap[36:]).any(axis=2))
    return len(differ) == 0, " %d pixels differ, first %s" % (len(differ), (differ[:1] + [36, 0]).tolist())


def pointer_row(server):
    folder = home()
    p = start(server, ["--quit-after", "2500", "--dump-frame", "m.png"], folder)
    window = window_of(first_line(p))
    if window:
        subprocess.run(["/usr/bin/python3", PEER, "motions", "1000"], env=server.env(folder), check=False)
    out, err = p.communicate(timeout=120)
    m = re.search(rb"frames (\d+),", out)
    frames = int(m.group(1)) if m else -1
    # Moves are taken in batches, not a frame each: the caret's blinking
    # draws a few frames of its own in 2.5 s, and a loaded machine hands the
    # moves over in more, smaller batches.
    check("1,000 pointer moves give a few frames", p.returncode == 0 and 0 < frames <= 100,
          "status %s, frames %d, %s" % (p.returncode, frames, err.decode("utf-8", "replace")))
    shutil.rmtree(folder)


def wait_until(what, timeout=30):
    """what() once it is true, or its last value at the deadline."""
    deadline = time.monotonic() + timeout
    got = what()
    while not got and time.monotonic() < deadline:
        time.sleep(0.05)
        got = what()
    return got


def title_drag_row(server):
    folder = home()
    wm = server.window_manager(server.env(folder))
    s = session(server, folder, ["--quit-after", "60000"])
    moved = before = after = None
    if s.window:
        before = geometry(server, s.window)
        x, y, width = before
        # An empty stretch of the title row, left of the window buttons.
        gx, gy = x + width - 400, y + 18
        s.x("mousemove", gx, gy)
        s.x("mousedown", 1)
        # The window manager moves the window from here on and takes the
        # pointer: the program sees neither the moves nor the release.
        for i in range(1, 11):
            xdotool(server, "mousemove", gx + 12 * i, gy + 8 * i)
            time.sleep(0.03)
        xdotool(server, "mouseup", 1)

        def shifted():
            g = geometry(server, s.window)
            return g if g[0] - before[0] > 60 and g[1] - before[1] > 40 else None
        after = wait_until(shifted, 10) or geometry(server, s.window)
        moved = after[0] - before[0], after[1] - before[1]
    s.end()
    wm.terminate()
    wm.wait()
    check("a title-row press moves the window under openbox", moved is not None and moved[0] > 60 and moved[1] > 40,
          "before %s after %s" % (before, after))
    shutil.rmtree(folder)


def session(server, folder, args=()):
    """A start whose every xdotool step waits for the frame that shows it
    (session_rows.Session, which imports this module: only the class is used)."""
    import session_rows
    return session_rows.Session(server, folder, list(args))


def typing_row(server):
    """xdotool types on a us,ru keyboard; the close then asks about unsaved work."""
    folder = home()
    env = {"DISPLAY": server.display, "PATH": os.environ["PATH"]}
    subprocess.run(["setxkbmap", "-layout", "us,ru", "-option", "grp:alt_shift_toggle"], env=env, check=False)
    untyped = session(server, folder)
    typed = None
    ended_untyped = typed_stays = False
    if untyped.window:
        # Untouched, the close ends the program at once.
        untyped.delete()
        try:
            ended_untyped = untyped.proc.wait(timeout=30) == 0
        except subprocess.TimeoutExpired:
            pass
        typed = session(server, folder)
    if typed and typed.window:
        typed.x("type", "--delay", "20", "abc где")
        typed.delete()
        # Modified: the save prompt holds the window open.
        typed_stays = typed.wait_shown("closing") and typed.proc.poll() is None
    details = [s.end() for s in (untyped, typed) if s]
    check("typed keys on a us,ru keyboard reach the document (the close asks)", ended_untyped and typed_stays,
          "untyped ended with 0: %s, typed stayed open: %s, %s" % (ended_untyped, typed_stays, details))
    shutil.rmtree(folder)


def document_text(path):
    """The text of a saved DOCX, paragraphs joined by line feeds."""
    import zipfile
    with zipfile.ZipFile(path) as z:
        xml = z.read("word/document.xml").decode("utf-8")
    paragraphs = re.findall(r"<w:p[ >].*?</w:p>", xml, re.S)
    return "\n".join("".join(re.findall(r"<w:t(?: [^>]*)?>([^<]*)</w:t>", p)) for p in paragraphs)


def remapped_typing_row(server):
    """Arabic, which the us keyboard lacks, typed at --delay 20 arrives whole;
    the save dialog's name takes Ctrl+A, and typing replaces the whole name.
    The letters sit on free keys for the whole row: xdotool's own binding of
    each just before its press is undone before a loaded window reads it."""
    folder = home()
    env = {"DISPLAY": server.display, "PATH": os.environ["PATH"]}
    subprocess.run(["setxkbmap", "-layout", "us"], env=env, check=False)
    check("the Arabic letters typed here are on the keyboard", server.bind_letters(["مرحبا بالعالم"]))
    s = session(server, folder)
    text, saved = "", None
    if s.window:
        s.x("type", "--delay", "20", "مرحبا بالعالم")
        s.x("key", "ctrl+s")
        s.wait_shown("file-dialog")
        s.x("key", "ctrl+a")
        s.x("type", "--delay", "20", "typed.docx")
        s.x("key", "Return")
        s.wait_shown("file-dialog", present=False)
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and not text:
            for root, _, files in os.walk(folder):
                if "typed.docx" in files:
                    saved = os.path.join(root, "typed.docx")
            try:
                text = document_text(saved) if saved else ""
            except Exception:  # a save still being renamed into place reads again
                text = ""
            time.sleep(0.2)
    out, err = s.end()
    server.unbind_letters()
    names = [f for _, _, files in os.walk(folder) for f in files if f.endswith(".docx")]
    check("Arabic typed on keys of its own is kept whole, and Ctrl+A in the save dialog replaces the name",
          saved is not None and text == "مرحبا بالعالم",
          "saved %s, text %r, files %s, %s" % (saved, text, names, out[-2000:]))
    shutil.rmtree(folder)


def xio_row():
    # A server of its own: this row kills it.
    own = Server()
    folder = home()
    p = start(own, ["--quit-after", "30000"], folder)
    window = window_of(first_line(p))
    own.proc.kill()
    own.proc.wait()
    out, err = p.communicate(timeout=60)
    err = err.decode("utf-8", "replace")
    cores = [f for f in os.listdir(folder) if f.startswith("core")]
    check("the server gone mid-run ends with XIO and status 1",
          window is not None and p.returncode == 1 and "XIO" in err and not cores,
          "window %s, status %s, stderr %r, cores %s" % (window, p.returncode, err, cores))
    shutil.rmtree(folder)


def main():
    missing = [t for t in ("Xvfb", "xclip", "xdotool", "xprop", "openbox", "xsettingsd", "import") if not shutil.which(t)]
    if missing:
        print("skipped: no " + " ".join(missing))
        return 77
    server = Server()
    try:
        if "--only" in sys.argv:
            globals()[sys.argv[sys.argv.index("--only") + 1]](server)
            return 1 if failures else 0
        clipboard_rows(server)
        text_input_row(server)
        capture_row(server)
        pointer_row(server)
        title_drag_row(server)
        typing_row(server)
        remapped_typing_row(server)
        xio_row()
    finally:
        server.end()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
