#!/usr/bin/python3
"""The window's own buttons and title row under openbox, clicked by xdotool
where the title row draws them: maximise and restore (read back from
_NET_WM_STATE), minimise (WM_STATE Iconic), a press on the row that moves
the window, and close, which asks to save a changed document first.

usage: title_rows.py PROGRAM FONTS PEER
"""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_rows as wr  # noqa: E402  (reads PROGRAM FONTS PEER from argv)
import session_rows as sr  # noqa: E402

BUTTON = 46  # each of the three, at the row's right end
ROW_MIDDLE = 18


def xprop(server, window, name):
    r = subprocess.run(["xprop", "-id", str(window), name], capture_output=True, text=True, env=sr.x_env(server))
    return r.stdout


def maximised(server, window):
    return "_NET_WM_STATE_MAXIMIZED_VERT" in xprop(server, window, "_NET_WM_STATE")


def iconic(server, window):
    return "window state: Iconic" in xprop(server, window, "WM_STATE")


def geometry(server, window):
    r = subprocess.run(["xdotool", "getwindowgeometry", str(window)], capture_output=True, text=True,
                       env=sr.x_env(server))
    m = re.search(r"Position: (-?\d+),(-?\d+).*Geometry: (\d+)x(\d+)", r.stdout, re.S)
    return tuple(int(v) for v in m.groups()) if m else None


def button_x(server, window, index):
    """The middle of button `index` (0 minimise, 1 maximise or restore, 2 close) at the window's width now."""
    width = geometry(server, window)[2]
    return width - BUTTON * (3 - index) + BUTTON // 2


def make_docx(path):
    code = "import docx, sys\nd = docx.Document()\nd.add_paragraph('Заголовок')\nd.save(sys.argv[1])\n"
    subprocess.run(["/usr/bin/python3", "-c", code, path], check=True)


def buttons_row(server):
    folder = wr.home()
    path = folder + "/doc.docx"
    make_docx(path)
    s = sr.Session(server, folder, ["--quit-after", "120000", "--size", "1000x700", "doc.docx"])
    got = {}
    if s.window:
        s.click(button_x(server, s.window, 1), ROW_MIDDLE)
        got["maximised"] = sr.wait_for(lambda: maximised(server, s.window)) is not None
        s.click(button_x(server, s.window, 1), ROW_MIDDLE)
        got["restored"] = sr.wait_for(lambda: not maximised(server, s.window)) is not None

        # A press on the row between the tabs and the undo arrows: the window
        # manager moves the window with the pointer once the frame that took
        # the press has asked it to, and ends the move at the release.
        before = geometry(server, s.window)
        grab_x = before[2] - 3 * BUTTON - 110
        s.x("mousemove", "--window", s.window, grab_x, ROW_MIDDLE)
        s.x("mousedown", "1")
        for step in range(1, 40):
            subprocess.run(["xdotool", "mousemove", "--window", str(s.window), str(grab_x + 5 * step),
                            str(ROW_MIDDLE + 4 * step)], env=sr.x_env(server), check=False, timeout=30)
            if sr.wait_for(lambda: geometry(server, s.window)[:2] != before[:2], timeout=0.2):
                break
        subprocess.run(["xdotool", "mouseup", "1"], env=sr.x_env(server), check=False, timeout=30)
        got["moved"] = geometry(server, s.window)[:2] != before[:2]
        s.sent = s.shown  # the release went to the window manager

        # The minimise click's release may come in a frame the iconic window never draws.
        subprocess.run(["xdotool", "mousemove", "--window", str(s.window), str(button_x(server, s.window, 0)),
                        str(ROW_MIDDLE), "click", "1"], env=sr.x_env(server), check=False, timeout=30)
        got["minimised"] = sr.wait_for(lambda: iconic(server, s.window)) is not None
        subprocess.run(["xdotool", "windowactivate", "--sync", str(s.window)], env=sr.x_env(server),
                       capture_output=True, timeout=30)
        sr.wait_for(lambda: not iconic(server, s.window))
        s.sent = s.shown

        # A changed document: close asks first; Escape keeps the window, Enter saves and closes.
        s.x("key", "End")
        s.type("!")
        s.click(button_x(server, s.window, 2), ROW_MIDDLE)
        got["asked"] = s.wait_shown("closing")
        s.x("key", "Escape")
        got["kept"] = s.wait_shown("closing", present=False) and s.proc.poll() is None
        s.click(button_x(server, s.window, 2), ROW_MIDDLE)
        s.wait_shown("closing")
        subprocess.run(["xdotool", "key", "Return"], env=sr.x_env(server), check=False, timeout=30)
        try:
            got["status"] = s.proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            got["status"] = None
    out, err = s.end()
    detail = "window %s, %r, %s%s" % (s.window, got, out[-1500:], err[-1500:])
    wr.check("the maximise button maximises the window (_NET_WM_STATE)", got.get("maximised"), detail)
    wr.check("the same button, now restore, restores it", got.get("restored"), detail)
    wr.check("a press on the title row moves the window", got.get("moved"), detail)
    wr.check("the minimise button iconifies the window (WM_STATE Iconic)", got.get("minimised"), detail)
    wr.check("the close button asks to save a changed document, and Escape keeps the window",
             got.get("asked") and got.get("kept"), detail)
    wr.check("the close button, answered by Enter, saves and closes the window",
             got.get("status") == 0 and sr.paragraphs(path) == ["Заголовок!"], detail)
    shutil.rmtree(folder)


def main():
    missing = [t for t in ("Xvfb", "xdotool", "xprop", "openbox") if not shutil.which(t)]
    if missing:
        print("skipped: no " + " ".join(missing))
        return 77
    server = wr.Server()
    folder = wr.home()
    wm = server.window_manager(server.env(folder))
    try:
        buttons_row(server)
    finally:
        wm.terminate()
        wm.wait()
        server.end()
        shutil.rmtree(folder)
    return 1 if wr.failures else 0


if __name__ == "__main__":
    sys.exit(main())
