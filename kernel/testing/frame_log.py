"""A program's frame log (--frame-log), read as it comes, for the window rows
that send a key once the frame that took the one before is shown."""
import re
import threading
import time

FRAME = re.compile(r"frame (\d+): input (\d+)")


class FrameLog:
    """The standard output of `proc` read on a thread of its own: each line
    "frame N: input K" says frame N was shown after K key and button events
    were taken. Every line is kept in `lines`, and the standard error's
    text, read on a thread too so that the program never waits on a full
    pipe, in `errors`."""

    def __init__(self, proc):
        self.proc = proc
        self.lines = []
        self.frames = 0
        self.taken = 0
        self.changed = threading.Condition()
        self.error_parts = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.error_reader = None
        if proc.stderr:
            self.error_reader = threading.Thread(target=self._read_errors, daemon=True)
            self.error_reader.start()

    def _read(self):
        for raw in self.proc.stdout:
            line = raw.decode("utf-8", "replace")
            with self.changed:
                self.lines.append(line)
                m = FRAME.match(line)
                if m:
                    self.frames, self.taken = int(m.group(1)), int(m.group(2))
                self.changed.notify_all()
        with self.changed:
            self.lines.append(None)
            self.changed.notify_all()

    def _read_errors(self):
        for raw in self.proc.stderr:
            self.error_parts.append(raw.decode("utf-8", "replace"))

    @property
    def errors(self):
        return "".join(self.error_parts)

    def wait(self, test, timeout=30):
        """Waits until `test()` holds (read under the log's lock) or the
        deadline passes or the program ends; gives what `test()` gave last."""
        deadline = time.monotonic() + timeout
        with self.changed:
            while True:
                got = test()
                if got or (self.lines and self.lines[-1] is None):
                    return got
                left = deadline - time.monotonic()
                if left <= 0:
                    return got
                self.changed.wait(min(left, 0.5))

    def shown_after(self, inputs, timeout=30):
        """Waits for a frame shown once `inputs` events were taken."""
        return self.wait(lambda: self.taken >= inputs, timeout)

    def next_frame(self, timeout=30):
        """Waits for a frame after the last one shown."""
        seen = self.frames
        return self.wait(lambda: self.frames > seen, timeout)

    def end(self):
        """Kills the program and reads what is left of its output."""
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        self.reader.join(timeout=30)
        if self.error_reader:
            self.error_reader.join(timeout=30)
