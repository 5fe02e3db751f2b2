"""What a window run started with its frame log shows, read once the log
says the frame is the last one for now: for the rows that compare the
window's capture with the frame the program dumps as its run ends."""
import os
import subprocess
import time

import window_rows as w

# Marks of a frame that another follows by itself: one it asked for, a
# background job's, or one the end of a passing notice brings.
MOVING = (", next asked", ", busy", ", notice")


def calm(log):
    """Whether the last frame shown is one no other follows until the next input."""
    line = w.last_frame_line(log)
    return bool(line) and not any(mark in line for mark in MOVING)


def settle(log, timeout=60):
    """Waits until the last frame shown is calm; whether it came."""
    return log.wait(lambda: calm(log), timeout)


def still(server, window, log, path, timeout=60):
    """The window's picture of a calm frame: the capture is kept once no
    frame was shown while it was taken, else taken again."""
    deadline = time.monotonic() + timeout
    while True:
        settle(log, max(1.0, deadline - time.monotonic()))
        seen = log.frames
        subprocess.run(["import", "-window", str(window), path], env=server.tool_env())
        with log.changed:
            kept = log.frames == seen and calm(log)
        if kept or time.monotonic() > deadline:
            return w.pixels(path) if os.path.exists(path) else None


def saved(server, window, log, name):
    """Ctrl+S, the title without its mark, and the save's notice gone."""
    w.send_keys(server, window, log, "ctrl+s")
    done = w.wait_for(lambda: (w.title(server, window) or "").startswith(name + " —"), timeout=30)
    return bool(done) and bool(settle(log))


def same_pictures(a, b):
    return a is not None and b is not None and a.shape == b.shape and (a[:, :, :3] == b[:, :, :3]).all()
