"""The X server the window rows and benches run their programs on."""
import os
import subprocess


class XServer:
    """An Xvfb on a display it picks itself (-displayfd), so rows run at once never share one."""

    def __init__(self, screen="1920x1200x24"):
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r, "rb") as f:
            number = f.readline().strip()
        if not number:
            raise SystemExit("Xvfb did not start")
        self.display = ":" + number.decode()

    def end(self):
        self.proc.kill()
        self.proc.wait()
