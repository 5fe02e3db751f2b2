#!/usr/bin/python3
"""Files and the page in the real window, driven by xdotool: an ODT saved
here opens saying only that it is a copy (with --continue: after "Продолжить"
the window shows the frame the program dumped, and the panel is gone from it);
at 1280 × 800 Shift and the wheel bring the page's right margin out from under
the styles pane.

usage: document_rows.py PROGRAM FONTS PEER [--continue]
"""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_rows as wr  # noqa: E402  (reads PROGRAM FONTS PEER from argv)
import session_rows as sr  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
COPY = "ODT открыт как редактируемая копия. Сохраняйте в отдельный KZX/DOCX; для ODT используйте экспорт."
LONG = "Правое поле страницы " * 12


def make_docx(path, text):
    code = "import docx, sys\nd = docx.Document()\nd.add_paragraph(sys.argv[2])\nd.save(sys.argv[1])\n"
    subprocess.run(["/usr/bin/python3", "-c", code, path, text], check=True)


def wait_file(path, s, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and s.proc.poll() is None:
        if os.path.exists(path) and os.path.getsize(path) > 0:
            return True
        time.sleep(0.1)
    return os.path.exists(path) and os.path.getsize(path) > 0


def export_odt(s, target):
    s.x("key", "ctrl+shift+p")
    s.wait_shown("palette")
    s.x("type", "--delay", "30", "экспорт в odt")
    s.x("key", "Return")
    s.wait_shown("palette", present=False)
    s.wait_shown("export-panel")
    s.x("key", "Return")
    s.wait_shown("file-dialog")
    s.x("key", "Return")
    return wait_file(target, s)


def same_as_dump(s, dump, gone=None):
    """The still window against the frame the program dumps when the row
    closes it (a timed run closed before its deadline dumps as at it); with
    gone (an earlier capture and a box in it), that box must have changed
    too: a frame that is never drawn leaves the window and the dump alike."""
    from PIL import Image, ImageChops
    image, _ = sr.still_capture(s)
    if s.window and s.proc.poll() is None:
        s.delete()
    try:
        s.proc.wait(timeout=60)
    except subprocess.TimeoutExpired:
        pass
    out, err = s.end()
    if image is None or not os.path.exists(dump):
        return False, "capture %s, dump %s" % (image is not None, os.path.exists(dump)), out
    dumped = Image.open(dump).convert("RGB")
    if os.environ.get("DOCUMENT_ROWS_KEEP"):
        tag = os.path.basename(os.path.dirname(dump))
        image.save(os.environ["DOCUMENT_ROWS_KEEP"] + "/capture-" + tag + ".png")
        shutil.copy(dump, os.environ["DOCUMENT_ROWS_KEEP"] + "/dump-" + tag + ".png")
    box = ImageChops.difference(image.convert("RGB"), dumped).getbbox()
    if gone is not None:
        before, (x, y, w, h) = gone
        area = (x, y, x + w, y + h)
        if ImageChops.difference(image.convert("RGB").crop(area), before.convert("RGB").crop(area)).getbbox() is None:
            return False, "still shows %s as before the click" % (area,), out
    return box is None, "differs in %s" % (box,), out


def odt_reopen_row(server, after_continue):
    folder = wr.home()
    make_docx(folder + "/doc.docx", "Абзац, сохранённый в ODT")
    subprocess.run(["setxkbmap", "-layout", "ru,us", "-option", "grp:alt_shift_toggle"],
                   env={"DISPLAY": server.display, "PATH": os.environ["PATH"]}, check=False)
    s = sr.Session(server, folder, ["--quit-after", "60000", "doc.docx"])
    written = s.window is not None and export_odt(s, folder + "/doc.odt")
    out, err = s.end()
    wr.check("the ODT export of a typed document is written", written, out[-1500:] + err[-500:])
    if not written:
        shutil.rmtree(folder)
        return
    settings = wr.still_settings(server, folder)
    s = sr.Session(server, folder, ["--quit-after", "600000", "--dump-frame", "d.png", "doc.odt"])
    lines = [n for n in s.nodes if n not in ("Открытие OpenDocument: doc.odt", "Закрыть", "Продолжить")]
    wr.check("an ODT written here opens saying only that it is a copy", lines == [COPY],
             "panel lines %r" % lines)
    same, detail, out = False, "no panel", ""
    if not after_continue:
        s.end()
    elif s.window and "Продолжить" in s.nodes:
        panel, _ = sr.still_capture(s)
        for _ in range(3):
            s.click(*s.at("Продолжить", 20, 16))
            if s.wait_shown("modal", present=False):
                break
        same, detail, out = same_as_dump(s, folder + "/d.png",
                                         (panel, s.nodes["Продолжить"][:4]) if panel is not None else None)
    else:
        s.end()
    if after_continue:
        wr.check("after «Продолжить» the window shows the dumped frame, without the panel", same,
                 detail + " in " + folder + out[-1000:])
    settings.terminate()
    settings.wait()
    shutil.rmtree(folder)


def white(image, x, y):
    return image.getpixel((x, y))[:3] == (255, 255, 255)


def right_margin_row(server):
    folder = wr.home()
    make_docx(folder + "/doc.docx", LONG)
    settings = wr.still_settings(server, folder)
    s = sr.Session(server, folder, ["--quit-after", "600000", "--size", "1280x800", "--dump-frame", "d.png",
                                    "doc.docx"])
    first = after = None
    same, detail, out = False, "no window", ""
    if s.window:
        image, _ = sr.still_capture(s)
        # The canvas ends at 980 px, where the styles pane starts, its scroll bar a little before.
        first = white(image.convert("RGB"), 962, 500) if image else None
        # A plain wheel turned with Shift over the page, as far as it goes.
        s.x("mousemove", "--window", s.window, 600, 500)
        s.x("keydown", "shift")
        for _ in range(6):
            s.x("click", "5")
        s.x("keyup", "shift")
        same, detail, out = same_as_dump(s, folder + "/d.png")
        if os.path.exists(folder + "/d.png"):
            from PIL import Image
            after = white(Image.open(folder + "/d.png").convert("RGB"), 962, 500)
    # The page runs under the pane at first; scrolled, the canvas shows past its edge.
    reached = first is True and after is False
    wr.check("Shift and the wheel at 1280 × 800 bring the page's right margin out from under the styles pane",
             reached and same, "white at the pane's edge %s then %s; %s %s" % (first, after, detail, out[-1000:]))
    settings.terminate()
    settings.wait()
    shutil.rmtree(folder)


def main():
    missing = [t for t in ("Xvfb", "xdotool", "setxkbmap", "import", "xsettingsd") if not shutil.which(t)]
    if missing:
        print("skipped: no " + " ".join(missing))
        return 77
    server = wr.Server()
    try:
        odt_reopen_row(server, "--continue" in sys.argv)
        right_margin_row(server)
    finally:
        server.end()
    return 1 if wr.failures else 0


if __name__ == "__main__":
    sys.exit(main())
