"""Key to pixels on an X server: an XTest key press, then the screen's
rectangle read with XShmGetImage every half millisecond until a pixel that
does not blink by itself changes. Only the C library, libX11, libXext and
the XTest library are used, through ctypes."""
import ctypes
import ctypes.util
import time

POLL = 0.0005  # seconds between reads of the rectangle
LEARN = 1.3  # seconds of watching before a press, longer than a caret's blink period
TIMEOUT = 10.0  # seconds a press may take to show

_x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
_xext = ctypes.CDLL(ctypes.util.find_library("Xext") or "libXext.so.6")
_xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
_libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)

IPC_PRIVATE, IPC_CREAT, IPC_RMID = 0, 0o1000, 0
ZPixmap = 2
ALL_PLANES = ctypes.c_ulong(0xFFFFFFFF)


class ShmInfo(ctypes.Structure):
    _fields_ = [("shmseg", ctypes.c_ulong), ("shmid", ctypes.c_int), ("shmaddr", ctypes.c_void_p),
                ("readOnly", ctypes.c_int)]


class XImageHead(ctypes.Structure):
    # The leading fields of XImage, enough to hand it the segment.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int)]


_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XDefaultScreen.argtypes = [ctypes.c_void_p]
_x11.XRootWindow.restype = ctypes.c_ulong
_x11.XRootWindow.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XDefaultVisual.restype = ctypes.c_void_p
_x11.XDefaultVisual.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XDefaultDepth.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XStringToKeysym.restype = ctypes.c_ulong
_x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
_x11.XKeysymToKeycode.restype = ctypes.c_ubyte
_x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XFlush.argtypes = [ctypes.c_void_p]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_xext.XShmCreateImage.restype = ctypes.POINTER(XImageHead)
_xext.XShmCreateImage.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_void_p,
                                  ctypes.POINTER(ShmInfo), ctypes.c_uint, ctypes.c_uint]
_xext.XShmAttach.argtypes = [ctypes.c_void_p, ctypes.POINTER(ShmInfo)]
_xext.XShmDetach.argtypes = [ctypes.c_void_p, ctypes.POINTER(ShmInfo)]
_xext.XShmGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XImageHead), ctypes.c_int,
                               ctypes.c_int, ctypes.c_ulong]
_xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
_libc.shmget.argtypes = [ctypes.c_int, ctypes.c_size_t, ctypes.c_int]
_libc.shmat.restype = ctypes.c_void_p
_libc.shmat.argtypes = [ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
_libc.shmdt.argtypes = [ctypes.c_void_p]
_libc.shmctl.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_void_p]


class Probe:
    """A rectangle of the root window read through one shared-memory image."""

    def __init__(self, display, x, y, width, height):
        self.dpy = _x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise SystemExit("cannot open display " + display)
        screen = _x11.XDefaultScreen(self.dpy)
        self.root = _x11.XRootWindow(self.dpy, screen)
        self.x, self.y, self.width, self.height = x, y, width, height
        self.info = ShmInfo()
        self.image = _xext.XShmCreateImage(self.dpy, _x11.XDefaultVisual(self.dpy, screen),
                                           _x11.XDefaultDepth(self.dpy, screen), ZPixmap, None,
                                           ctypes.byref(self.info), width, height)
        self.size = self.image.contents.bytes_per_line * height
        self.info.shmid = _libc.shmget(IPC_PRIVATE, self.size, IPC_CREAT | 0o600)
        if self.info.shmid < 0:
            raise SystemExit("shmget failed")
        self.info.shmaddr = _libc.shmat(self.info.shmid, None, 0)
        self.image.contents.data = self.info.shmaddr
        self.info.readOnly = 0
        _xext.XShmAttach(self.dpy, ctypes.byref(self.info))
        _x11.XSync(self.dpy, 0)
        # Gone once both sides detach, whatever happens to this process.
        _libc.shmctl(self.info.shmid, IPC_RMID, None)

    def read(self):
        _xext.XShmGetImage(self.dpy, self.root, self.image, self.x, self.y, ALL_PLANES)
        return ctypes.string_at(self.info.shmaddr, self.size)

    def key(self, name):
        code = _x11.XKeysymToKeycode(self.dpy, _x11.XStringToKeysym(name.encode()))
        if not code:
            raise SystemExit("no key code for " + name)
        _xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        _xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        _x11.XFlush(self.dpy)

    def blinking(self, seconds=LEARN):
        """The bytes that changed while nothing was pressed, as a mask that keeps the others."""
        first = int.from_bytes(self.read(), "little")
        moved = 0
        end = time.perf_counter() + seconds
        while time.perf_counter() < end:
            moved |= int.from_bytes(self.read(), "little") ^ first
            time.sleep(0.02)
        # Every byte within three of a changed one, so a blinking pixel goes whole.
        spread = 0
        for shift in range(0, 32, 8):
            spread |= moved << shift | moved >> shift
        return int.from_bytes(b"\xff" * self.size, "little") & ~spread

    def press_to_change(self, key, keep=None):
        """Seconds from the press to the first read whose kept bytes differ."""
        base = self.read()
        base_int = int.from_bytes(base, "little") & keep if keep is not None else None
        start = time.perf_counter()
        self.key(key)
        next_read = start
        while True:
            now = self.read()
            t = time.perf_counter()
            if now != base and (keep is None or int.from_bytes(now, "little") & keep != base_int):
                return t - start
            if t - start > TIMEOUT:
                return None
            next_read += POLL
            delay = next_read - time.perf_counter()
            if delay > 0:
                time.sleep(delay)

    def close(self):
        _xext.XShmDetach(self.dpy, ctypes.byref(self.info))
        _libc.shmdt(self.info.shmaddr)
        _x11.XCloseDisplay(self.dpy)


def find_blink(display, width, height, seconds=LEARN):
    """The bounding box (x, y, w, h) of what blinks on the screen by itself, or None."""
    probe = Probe(display, 0, 0, width, height)
    try:
        first = probe.read()
        stride = len(first) // height
        rows, columns = set(), set()
        end = time.perf_counter() + seconds
        while time.perf_counter() < end:
            now = probe.read()
            if now != first:
                for r in range(height):
                    a, b = first[r * stride:(r + 1) * stride], now[r * stride:(r + 1) * stride]
                    if a != b:
                        rows.add(r)
                        for c in range(0, width * 4, 4):
                            if a[c:c + 4] != b[c:c + 4]:
                                columns.add(c // 4)
            time.sleep(0.05)
        if not rows:
            return None
        return min(columns), min(rows), max(columns) - min(columns) + 1, max(rows) - min(rows) + 1
    finally:
        probe.close()
