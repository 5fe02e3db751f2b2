#!/usr/bin/python3
"""The start centre's settings read by the editors, on a real X server.

usage: editor_settings_rows.py HUB WRITE VIZAZA FONTS SCENES

Clicks "Параметры", "Тёмная" and "5 мин" in the hub's window (the places
come from the committed scene texts of SCENES), reads "settings.tsv" back,
then starts the writer and the spreadsheet on the same profile and checks
that the frame each dumps is dark. Prints one line a row and ends with 1
when a row fails, 77 without Xvfb or xdotool.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../../kernel/testing"))
from frame_log import FrameLog  # noqa: E402
from x_server import XServer  # noqa: E402

HUB, WRITE, VIZAZA, FONTS, SCENES = (os.path.abspath(a) for a in sys.argv[1:6])
failures = []


def check(row, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + row + ("" if ok else ": " + str(detail)[:2000]), flush=True)
    if not ok:
        failures.append(row)


def env(server, home):
    e = {k: v for k, v in os.environ.items() if not k.startswith(("QUOBRIX_", "XDG_", "DISPLAY"))}
    e.update(HOME=home, XDG_CONFIG_HOME=home + "/config", XDG_RUNTIME_DIR=home + "/runtime",
             QUOBRIX_PROFILE=home + "/profile", QUOBRIX_FONTS_DIR=FONTS, TAVRINEL_NO_SYSTEM_FONTS="1",
             QUOBRIX_NO_BROKER="1", QUOBRIX_UPDATE_NO_AUTO="", TZ="UTC", LC_ALL="C.UTF-8", DISPLAY=server.display)
    return e


def x(server, *args):
    return subprocess.run([str(a) for a in args], capture_output=True, text=True,
                          env={"DISPLAY": server.display, "PATH": os.environ["PATH"], "LC_ALL": "C.UTF-8"})


# The live window knows its dictionaries folder, the scene picture does not:
# with none installed the spelling section stands this much above the
# autosave buttons.
SPELLING_SECTION = 341


def rect_of(scene, name):
    """The centre of the named node in a committed scene text."""
    with open(os.path.join(SCENES, scene + ".txt"), encoding="utf-8") as f:
        for line in f:
            label, _, box = line.rstrip("\n").rpartition("\t")
            if label == name:
                x0, y0, w, h = (float(v) for v in box.split(","))
                return int(x0 + w / 2), int(y0 + h / 2)
    raise SystemExit("no node %r in %s" % (name, scene))


def settings(home):
    values = {}
    try:
        with open(home + "/profile/settings.tsv", encoding="utf-8") as f:
            for line in f:
                key, _, value = line.rstrip("\n").partition("\t")
                values[key] = value
    except OSError:
        pass
    return values


def wait_for(cond, timeout=60):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if cond():
            return True
        time.sleep(0.1)
    return False


def find_window(server, timeout=60):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        r = x(server, "xdotool", "search", "--onlyvisible", "--name", "^Quobrix$")
        if r.returncode == 0 and r.stdout.split():
            return int(r.stdout.split()[0])
        time.sleep(0.1)
    return None


def mean_level(path):
    """The mean grey of a PNG's bottom 20 rows, the status bar, 0 to 255; None when unreadable.
    The writer's page stays white in a dark theme: the chrome tells."""
    r = subprocess.run(["convert", path, "-alpha", "off", "-gravity", "South", "-crop", "0x20+0+0", "+repage",
                        "-colorspace", "gray", "-format", "%[fx:mean*255]", "info:"], capture_output=True, text=True)
    try:
        return float(r.stdout) if r.returncode == 0 else None
    except ValueError:
        return None


def hub_rows(server, home):
    # Each click once the frame that took the one before is shown.
    p = subprocess.Popen([HUB, "--frame-log"], cwd=home, env=env(server, home), stdin=subprocess.DEVNULL,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    log = FrameLog(p)
    try:
        window = find_window(server)
        check("the hub shows its window", window is not None)
        if window is None:
            return
        sent = 0

        def settled():
            # The frame that took every click, drawn with no worker at its task:
            # the page laid out as the next click expects.
            last = next((l for l in reversed(log.lines) if l and l.startswith("frame ")), "")
            return log.frames >= 1 and log.taken >= sent and " busy" not in last
        log.wait(settled)
        for scene, name, below in (("rail-home", "Параметры", 0), ("settings-light", "Тёмная", 0),
                                   ("settings-light", "Автовосстановление: 5 мин", SPELLING_SECTION)):
            cx, cy = rect_of(scene, name)
            x(server, "xdotool", "mousemove", "--window", window, cx, cy + below, "click", "1")
            sent += 2
            log.wait(settled)
        got = wait_for(lambda: settings(home).get("theme") == "dark" and
                       settings(home).get("autosave_minutes") == "5")
        check("the store confirms theme dark and autosave 5", got, settings(home))
    finally:
        if p.poll() is None:
            p.terminate()
        try:
            p.wait(timeout=30)
        except subprocess.TimeoutExpired:
            pass
        log.end()


def editor_rows(server, home):
    for name, program in (("tavrinel-write", WRITE), ("tavrinel-vizaza", VIZAZA)):
        shot = os.path.join(home, name + ".png")
        try:
            r = subprocess.run([program, "--quit-after", "3000", "--dump-frame", shot], cwd=home,
                               env=env(server, home), stdin=subprocess.DEVNULL, capture_output=True, timeout=180)
            status = r.returncode
        except subprocess.TimeoutExpired:
            status = None
        level = mean_level(shot) if os.path.exists(shot) else None
        check(name + " on the same profile draws dark", status == 0 and level is not None and level < 80,
              (status, level))


def main():
    if not shutil.which("Xvfb") or not shutil.which("xdotool"):
        print("skip: Xvfb or xdotool missing")
        return 77
    home = tempfile.mkdtemp(prefix="tavrinel-hub-editors-")
    for d in ("config", "runtime", "profile"):
        os.makedirs(os.path.join(home, d), mode=0o700)
    # Past the first-run welcome, which would cover the rail.
    with open(home + "/profile/settings.tsv", "w", encoding="utf-8") as f:
        f.write("welcome\tdone\n")
    server = XServer()
    try:
        hub_rows(server, home)
        if not failures:
            editor_rows(server, home)
    finally:
        server.end()
        shutil.rmtree(home, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
