"""What a window run started with its frame log shows, read once the log
says the frame is the last one for now: for the rows that compare the
window's capture with the frame the program dumps as its run ends."""
import os
import re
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


NODES = re.compile(r"(ax|ax-pressed|ax-last): (\d+) элементов / nodes$")


def listed(lines, prefix):
    """Whether the nodes under `prefix` are listed whole: their count's line
    and as many lines after it."""
    lines = [line.rstrip("\n") for line in lines if line]
    for i, line in enumerate(lines):
        m = NODES.match(line)
        if m and m.group(1) == prefix:
            return sum(1 for later in lines[i + 1:] if later.startswith(prefix + ": ")) >= int(m.group(2))
    return False


def close(server, log, window, folder, dump=False, ax=False, timeout=60):
    """Ends a timed run by the window's close, which dumps the frame (`dump`)
    and the nodes (`ax`) as its deadline would: waited for by those lines,
    so that a close the window asks about first still ends here. The status
    (0 once the lines are there), the output and the standard error."""
    if window:
        subprocess.run(["/usr/bin/python3", w.PEER, "delete", str(window)], env=server.env(folder))
    if dump or ax:
        said = log.wait(lambda: (not dump or any(line and line.startswith("frame dumped") for line in log.lines))
                        and (not ax or listed(log.lines, "ax-last")), timeout)
        log.end()
        status = 0 if said else None
    else:
        try:
            log.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            pass
        log.end()
        status = log.proc.returncode
    return status, "".join(line for line in log.lines if line), "".join(log.errors)


def rects(server, folder, book):
    """The first frame's rectangles by name (window_rows.ax_rects), the run
    ended once they are listed."""
    return walk(server, folder, book, [])[0]


def walk(server, folder, book, presses, dump=None, extra=()):
    """What window_rows.ax_walk gives (the first frame's rectangles by name,
    the nodes after the last press in order, the frame's pixels when `dump`
    names a file; no `book`, a blank one), the run ended by its close once the nodes are listed
    rather than by a timer a loaded machine may outrun."""
    args = ["--ax-dump"] + list(extra)
    for name in presses:
        args += ["--ax-press", name]
    log, window = w.timed_logged(server, args + (["--dump-frame", dump] if dump else []) + ([book] if book else []),
                                 folder)

    def done():
        if any(line and line.startswith("ax-press ") and "нет элемента" in line for line in log.lines):
            return True
        return listed(log.lines, "ax-pressed" if presses else "ax")
    log.wait(done, 90)
    if dump:
        _, out, _ = close(server, log, window, folder, dump=True)
    else:
        log.end()
        out = "".join(line for line in log.lines if line)
    first, after = {}, []
    for line in out.splitlines():
        m = w.AX_NODE.match(line)
        if m:
            first.setdefault(m.group(2), tuple(int(m.group(i)) for i in range(3, 7)))
        m = w.PRESSED_NODE.match(line)
        if m:
            after.append((m.group(1), m.group(2), tuple(int(m.group(i)) for i in range(3, 7))))
    path = os.path.join(folder, dump) if dump else None
    return first, after, (w.pixels(path) if path and os.path.exists(path) else None)
