"""The X server the window rows and benches run their programs on."""
import os
import subprocess
import time


class XServer:
    """An Xvfb on a display it picks itself (-displayfd), so rows run at once never share one."""

    def __init__(self, screen="1920x1200x24"):
        r, w = os.pipe()
        # No auto-repeat (-r): a key xdotool presses through XTEST stays down
        # until its release, which a loaded machine can send after the repeat
        # delay, and the window then takes the key twice.
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", screen, "-nolisten", "tcp", "-noreset", "-r"],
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

    def window_manager(self, env):
        """openbox, once it has named its check window on the root: a window
        it begins to manage after the program's was focused loses the focus,
        and the keys sent meanwhile are lost."""
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        tools = {"DISPLAY": self.display, "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and wm.poll() is None:
            r = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True,
                               env=tools)
            if "window id" in r.stdout:
                break
            time.sleep(0.05)
        return wm

    def _xmodmap(self, *args):
        env = {"DISPLAY": self.display, "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
        return subprocess.run(["xmodmap"] + list(args), capture_output=True, text=True, env=env)

    def bind_letters(self, texts):
        """The letters of `texts` the keyboard lacks put on free keys, a small
        letter and its capital on one key, as a layout of their script has
        them: xdotool then types them as they are, instead of binding its
        spare key for each letter while the window may still read the one
        before (a window reads a key's letter from the map as it is when the
        event comes, which a loaded machine makes late). One free key stays
        for xdotool's own binding. True when every letter found a key."""
        free = [int(line.split()[1]) for line in self._xmodmap("-pke").stdout.splitlines()
                if line.strip().endswith("=")]
        keys = sorted({(c.lower(), c.upper()) if len(c.lower()) == len(c.upper()) == 1 else (c, c)
                       for t in texts for c in t if ord(c) > 0x7F})
        codes = free[:max(len(free) - 1, 0)]
        rules = ["keycode %d = U%04X U%04X" % (code, ord(small), ord(capital))
                 for code, (small, capital) in zip(codes, keys)]
        if rules:
            self._xmodmap(*[a for rule in rules for a in ("-e", rule)])
        self.bound = getattr(self, "bound", []) + codes[:len(rules)]
        return len(rules) == len(keys)

    def bind_keysyms(self, names):
        """The named keysyms (Cyrillic_ve…) put on free keys of their own for
        the whole run, a small letter's capital beside it: `xdotool key` would
        bind each to its spare key and unbind it at once, so a window reading
        the event late finds the key bound to nothing or to the next keysym.
        `key_names` then sends their keys. One free key stays for xdotool's
        own binding. True when every keysym found a key."""
        # xdotool reads a one-digit key name as a keysym, not a keycode.
        free = [int(line.split()[1]) for line in self._xmodmap("-pke").stdout.splitlines()
                if line.strip().endswith("=") and int(line.split()[1]) >= 10]
        codes = getattr(self, "keysym_codes", {})
        wanted = sorted({n for n in names if n not in codes})
        free = free[:max(len(free) - 1, 0)]
        rules = []
        for code, name in zip(free, wanted):
            capital = "Cyrillic_" + name[len("Cyrillic_"):].upper() if name.startswith("Cyrillic_") else name
            rules.append("keycode %d = %s %s" % (code, name, capital))
            codes[name] = code
        if rules:
            self._xmodmap(*[a for rule in rules for a in ("-e", rule)])
        self.keysym_codes = codes
        self.bound = getattr(self, "bound", []) + free[:len(rules)]
        return all(n in codes for n in names)

    def key_names(self, names):
        """xdotool's key names with every keysym `bind_keysyms` bound sent
        as its keycode (ctrl+Cyrillic_ef becomes ctrl+N)."""
        codes = getattr(self, "keysym_codes", {})
        return ["+".join(str(codes.get(part, part)) for part in name.split("+")) for name in names]

    def unbind_letters(self):
        """The keys `bind_letters` and `bind_keysyms` took, free again."""
        if getattr(self, "bound", []):
            self._xmodmap(*[a for code in self.bound for a in ("-e", "keycode %d =" % code)])
        self.bound = []
        self.keysym_codes = {}
