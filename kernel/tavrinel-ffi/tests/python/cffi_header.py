"""The C header as cffi's ABI mode reads it: preprocessed, without the
standard headers (cffi's own types) and without the layout checks and
pragmas that only a compiler takes."""
import subprocess

import cffi


def declarations(header, compiler):
    own = "".join(line for line in open(header, encoding="utf-8") if not line.startswith("#include"))
    text = subprocess.run([compiler, "-E", "-P", "-x", "c", "-"], input=own, capture_output=True, text=True,
                          check=True).stdout
    return "\n".join(line for line in text.splitlines() if not line.startswith(("#", "_Static_assert")))


def load(library, header, compiler):
    """The library in ABI mode with the header's declarations: (ffi, lib)."""
    ffi = cffi.FFI()
    ffi.cdef(declarations(header, compiler))
    return ffi, ffi.dlopen(library)


class Checks:
    """The faults a script collects as it goes, the kernel's last error text,
    and new workbooks whose creation counts as one more check."""

    def __init__(self, ffi, lib):
        self.ffi, self.lib, self.faults = ffi, lib, []

    def check(self, ok, what):
        if not ok:
            self.faults.append(what)

    def error(self):
        return self.ffi.string(self.lib.tavrinel_last_error()).decode()

    def new_book(self, locale):
        out = self.ffi.new("TavrinelBook**")
        self.check(self.lib.tavrinel_book_new(locale, out) == 0, "new")
        return out[0]
